/*
 * Flattens the canvas trees into a back-to-front list and answers what is visible, what lies under
 * a point and which button can be pressed. Nodes walks the hierarchy through Visit, passing down
 * alpha, raycast blocking and clip; Elements turns the graphics of those nodes into UiElements.
 * Raycast filters and reverses that list, and PressButton uses it to check that a button is not
 * covered. Each query walks the scene anew, so nothing is cached between calls.
 */
#include "platform/gui/UiQuery.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/gui/Button.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/CanvasGroup.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/RectTransform.h"
#include "platform/gui/ScrollRect.h"
#include "platform/gui/Text.h"
#include "platform/gui/TextMesh.h"
#include "platform/gui/Toggle.h"

namespace platform::ui {

namespace {

// Rectangles that do not meet give zero size, not a negative one: spans 0 to 100 and 150 to 200
// give width max(0, -50) = 0, which HasArea rejects.
Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x);
  const float y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.xMax(), b.xMax());
  const float y1 = std::min(a.yMax(), b.yMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool HasArea(const Rect& r) { return r.width > 0 && r.height > 0; }

// One object of a shown canvas tree, with what its ancestors impose on it.
struct Node {
  GameObject* object = nullptr;
  Rect rect;
  Rect clip;
  float alpha = 1.0f;
  bool blocksRaycasts = true;
  int sortingOrder = 0;
  int order = 0;
};

struct Inherited {
  float alpha = 1.0f;
  bool blocksRaycasts = true;
  Rect clip;
  int sortingOrder = 0;
};

// Adds the object before its children, so parents lie behind them. The inherited state is passed
// by value, so what one branch changes never reaches its siblings. An inactive object or a
// disabled canvas drops its whole subtree.
void Visit(GameObject& o, Inherited in, std::vector<Node>& nodes) {
  if (!o.activeInHierarchy()) return;
  if (const Canvas* c = o.GetComponent<Canvas>(); c && !c->enabled()) return;
  if (const CanvasGroup* g = o.GetComponent<CanvasGroup>(); g && g->enabled()) {
    // Alphas multiply down the tree: 0.5 under 0.5 gives 0.25, or 0.5 again if the inner group
    // ignores its parents.
    in.alpha = g->ignoreParentGroups ? g->alpha : in.alpha * g->alpha;
    in.blocksRaycasts = g->ignoreParentGroups ? g->blocksRaycasts : in.blocksRaycasts && g->blocksRaycasts;
  }
  Node n;
  n.object = &o;
  n.rect = RectTransform::LayoutRectOf(o);
  n.clip = in.clip;
  n.alpha = in.alpha;
  n.blocksRaycasts = in.blocksRaycasts;
  n.sortingOrder = in.sortingOrder;
  n.order = static_cast<int>(nodes.size());
  nodes.push_back(n);
  // Done after the node is stored, so the scroll area itself keeps the outer clip and only its
  // descendants are cut to the viewport. Nested scroll areas narrow the clip further.
  if (const ScrollRect* s = o.GetComponent<ScrollRect>(); s && s->enabled()) {
    in.clip = Intersect(in.clip, s->ViewportRect());
  }
  for (Transform* child : o.transform().children()) Visit(child->gameObject(), in, nodes);
}

// Every object of every enabled root canvas, back to front.
std::vector<Node> Nodes() {
  std::vector<Node> nodes;
  for (Canvas* canvas : GameObject::FindObjectsOfType<Canvas>()) {
    // Nested canvases are reached from their root by Visit; starting from them too would list
    // their objects twice.
    if (!canvas->isActiveAndEnabled() || Canvas::RootOf(canvas->gameObject()) != canvas) continue;
    Inherited in;
    in.clip = RectTransform::ScreenRectangle();
    in.sortingOrder = canvas->sortingOrder;
    // Groups above the canvas still count.
    if (const Transform* p = canvas->transform().parent()) {
      // Asked of the parent, not the canvas, because Visit applies the canvas's own group and it
      // would otherwise count twice.
      const auto effect = CanvasGroup::EffectOn(p->gameObject());
      in.alpha = effect.alpha;
      in.blocksRaycasts = effect.blocksRaycasts;
    }
    Visit(canvas->gameObject(), in, nodes);
  }
  // The sort must be stable: nodes with equal sortingOrder keep their walk order, which is what
  // puts children over parents.
  std::stable_sort(nodes.begin(), nodes.end(),
                   [](const Node& a, const Node& b) { return a.sortingOrder < b.sortingOrder; });
  for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i].order = static_cast<int>(i);
  return nodes;
}

std::vector<UiElement> Elements(bool includeTransparent) {
  std::vector<UiElement> out;
  for (const Node& n : Nodes()) {
    for (Graphic* g : n.object->GetComponents<Graphic>()) {
      if (!g->enabled()) continue;
      UiElement e;
      e.object = Ref<GameObject>(n.object);
      e.graphic = Ref<Graphic>(g);
      e.rect = n.rect;
      e.clip = n.clip;
      e.color = g->color;
      e.color.a *= n.alpha;
      e.alpha = e.color.a;
      e.sortingOrder = n.sortingOrder;
      e.order = static_cast<int>(out.size());
      e.rotation = n.object->transform().rotation().eulerAngles().z;
      e.raycastTarget = g->raycastTarget && n.blocksRaycasts;
      bool drawsSomething = true;
      if (const auto* t = dynamic_cast<const Text*>(g)) {
        e.kind = ElementKind::Text;
        e.text = t->ShownText();
        e.taggedText = t->supportRichText ? t->text : std::string();
        e.caretByte = t->caretByte;
        e.fontSize = t->fontSize;
        e.alignment = t->alignment;
        e.wordWrap = t->wordWrap;
        // An empty text still counts as drawn while it has a caret, so an empty focused field
        // stays in the list.
        drawsSomething = !e.text.empty() || e.caretByte >= 0;
      } else if (const auto* im = dynamic_cast<const Image*>(g)) {
        e.kind = ElementKind::Image;
        e.texture = im->texture;
        e.imageType = im->type;
        e.fillMethod = im->fillMethod;
        e.fillAmount = im->fillAmount();
        drawsSomething = im->type != Image::Type::Filled || im->fillAmount() > 0;
      } else {
        // Graphics that are neither Text nor Image are left out, for raycasts as well.
        continue;
      }
      if (!includeTransparent && (!drawsSomething || e.alpha <= 0 || !HasArea(Intersect(e.rect, e.clip)))) continue;
      out.push_back(std::move(e));
    }
  }
  return out;
}

bool IsPressable(const Selectable& s) {
  return (dynamic_cast<const Button*>(&s) || dynamic_cast<const Toggle*>(&s)) && s.isActiveAndEnabled() &&
         s.IsInteractable();
}

}  // namespace

std::vector<UiElement> CollectVisible() { return Elements(false); }

std::vector<UiElement> Raycast(Vector2 p) {
  std::vector<UiElement> hits;
  for (auto& e : Elements(true)) {
    if (e.raycastTarget && e.rect.Contains(p) && e.clip.Contains(p)) hits.push_back(std::move(e));
  }
  std::reverse(hits.begin(), hits.end());
  return hits;
}

Selectable* SelectableAt(Vector2 p) {
  const auto hits = Raycast(p);
  if (hits.empty() || !hits.front().object) return nullptr;
  // Only the front hit counts: if it belongs to no control the result is null, even when a button
  // lies behind it.
  return hits.front().object->GetComponentInParent<Selectable>();
}

bool PressButton(std::string_view caption) {
  std::vector<std::pair<const Node*, Selectable*>> candidates;
  // Kept in a local because candidates hold pointers into it.
  const auto nodes = Nodes();
  for (const Node& n : nodes) {
    if (n.alpha <= 0 || !n.blocksRaycasts) continue;
    const Rect shown = Intersect(n.rect, n.clip);
    if (!HasArea(shown)) continue;
    for (Selectable* s : n.object->GetComponents<Selectable>()) {
      if (IsPressable(*s) && s->Caption() == caption) candidates.emplace_back(&n, s);
    }
  }
  // Front-most first: what a player sees on top is what they would tap.
  std::reverse(candidates.begin(), candidates.end());
  for (auto [node, selectable] : candidates) {
    // Aims at the middle of the part left by clipping: a button spanning 0 to 100 but clipped at
    // 60 is tested at 30.
    const Vector2 centre = Intersect(node->rect, node->clip).center();
    Selectable* hit = SelectableAt(centre);
    // No hit at all counts as uncovered, so a button without a raycast target can still be
    // pressed.
    const bool covered = hit != selectable && !Raycast(centre).empty();
    if (covered) continue;
    selectable->Click();
    return true;
  }
  return false;
}

std::vector<TextMesh*> VisibleTextMeshes() {
  std::vector<TextMesh*> out;
  for (TextMesh* t : GameObject::FindObjectsOfType<TextMesh>()) {
    // Neither the camera's view nor objects in front are considered here.
    if (t->isActiveAndEnabled() && !t->text.empty() && t->color.a > 0) out.push_back(t);
  }
  return out;
}

}  // namespace platform::ui
