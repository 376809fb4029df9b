// The tree the XML reader builds: one XmlNode per element, reached through counted handles.
//
// A handle is a counted reference: copying one adds a reference, destroying one removes it,
// and a node whose count reaches zero is freed together with every child nothing else
// refers to. A parent holds one reference on each of its children, so a handle to a child
// stays valid after the handle to its parent is gone (the child then has no parent).
// A null handle stands for "no element".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torq {

class XmlHandle;
struct XmlNode;

// Raw content of a section the reader does not look into (CDATA, DOCTYPE, comment, PRE),
// with the markers it was found between.
struct XmlClearSection {
  std::string content;
  const char* openingMarker = "";
  const char* closingMarker = "";

  [[nodiscard]] bool IsComment() const;
};

struct XmlAttribute {
  std::string name;
  std::optional<std::string> value;  // absent for a name written without "="
};

// Position of one item of an element's content, in document order.
enum class XmlItemKind : std::uint8_t { Child, Text, Section };
struct XmlItem {
  XmlItemKind kind = XmlItemKind::Text;
  std::size_t index = 0;  // into children, texts or sections
};

class XmlHandle {
 public:
  XmlHandle() = default;
  // Takes a new reference on `node` (which may be null).
  explicit XmlHandle(XmlNode* node);
  XmlHandle(const XmlHandle& other);
  XmlHandle(XmlHandle&& other) noexcept;
  XmlHandle& operator=(const XmlHandle& other);
  XmlHandle& operator=(XmlHandle&& other) noexcept;
  ~XmlHandle();

  [[nodiscard]] bool IsNull() const { return node_ == nullptr; }
  explicit operator bool() const { return node_ != nullptr; }
  [[nodiscard]] const XmlNode* operator->() const { return node_; }
  [[nodiscard]] const XmlNode* Get() const { return node_; }
  // Drops this reference; the handle becomes null.
  void Release();

 private:
  // Gives up the reference without counting it down (the caller takes it over).
  [[nodiscard]] XmlNode* Detach() noexcept;
  static void AddReference(XmlNode* node);
  static void RemoveReference(XmlNode* node);

  XmlNode* node_ = nullptr;
};

struct XmlNode {
  std::string name;  // empty for the nameless root of a parse
  bool isDeclaration = false;
  XmlNode* parent = nullptr;  // not counted: the parent's reference keeps the child, not the reverse
  std::vector<XmlHandle> children;
  std::vector<std::string> texts;
  std::vector<XmlClearSection> sections;
  std::vector<XmlAttribute> attributes;
  std::vector<XmlItem> order;
  std::int32_t refCount = 0;
};

}  // namespace torq
