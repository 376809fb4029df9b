#include <cstring>
#include <utility>

#include "online/xml/xml_node.h"

namespace torq {

bool XmlClearSection::IsComment() const { return std::strcmp(openingMarker, "<!--") == 0; }

void XmlHandle::AddReference(XmlNode* node) {
  if (node != nullptr) ++node->refCount;
}

// Frees `node` when this was its last reference. Works through a list instead of
// recursing, so that a deeply nested document cannot exhaust the stack when it is freed.
void XmlHandle::RemoveReference(XmlNode* node) {
  if (node == nullptr || --node->refCount > 0) return;
  std::vector<XmlNode*> unreferenced{node};
  while (!unreferenced.empty()) {
    XmlNode* dying = unreferenced.back();
    unreferenced.pop_back();
    for (XmlHandle& child : dying->children) {
      // Take over the parent's reference instead of letting the handle's destructor recurse.
      XmlNode* childNode = child.Detach();
      childNode->parent = nullptr;
      if (--childNode->refCount == 0) unreferenced.push_back(childNode);
    }
    delete dying;
  }
}

XmlNode* XmlHandle::Detach() noexcept { return std::exchange(node_, nullptr); }

XmlHandle::XmlHandle(XmlNode* node) : node_(node) { AddReference(node_); }

XmlHandle::XmlHandle(const XmlHandle& other) : node_(other.node_) { AddReference(node_); }

XmlHandle::XmlHandle(XmlHandle&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}

XmlHandle& XmlHandle::operator=(const XmlHandle& other) {
  if (this != &other) {
    AddReference(other.node_);
    RemoveReference(std::exchange(node_, other.node_));
  }
  return *this;
}

XmlHandle& XmlHandle::operator=(XmlHandle&& other) noexcept {
  if (this != &other) RemoveReference(std::exchange(node_, std::exchange(other.node_, nullptr)));
  return *this;
}

XmlHandle::~XmlHandle() { RemoveReference(node_); }

void XmlHandle::Release() { RemoveReference(std::exchange(node_, nullptr)); }

}  // namespace torq
