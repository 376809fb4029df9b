// Feeds arbitrary bytes to the XML reader: it must neither crash nor read outside the text,
// and every lookup on what it returns must be safe.
#include <cstddef>
#include <cstdint>
#include <string>

#include "online/xml/xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // adds the ending zero byte
  torq::XmlParseResult result;
  const torq::XmlHandle top = torq::ParseXml(text.c_str(), nullptr, result);
  const torq::XmlHandle settings = torq::ParseXml(text.c_str(), "settings", result);
  for (const char* name : {"version", "download", "support"}) {
    const char* value = torq::TextAt(torq::ChildByName(settings, name), 0);
    if (value != nullptr && std::string(value).size() > size) __builtin_trap();  // a text longer than its input
  }
  if (top && top->refCount < 1) __builtin_trap();
  return 0;
}
