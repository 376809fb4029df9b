// The shared object a layer's link check builds holds the layer's whole archive; this file
// only gives the target a source of its own.
namespace torq::link_check {
int Anchor() { return 0; }
}  // namespace torq::link_check
