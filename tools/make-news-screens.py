#!/usr/bin/env python3
"""Writes the news and promo code screens: data/UI/NewsPanel.json, data/UI/PromoPanel.json, the news
button of data/Regions/HomeGUI.json, and the message board and "Redeem code" button of the title scene
(objects make-title-boards.py keeps). Running it again gives the same files. Run from anywhere.
"""
import json, os
DATA = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "data")
GOLD = [0.91, 0.78, 0.45, 1]
PALE = [0.92, 0.86, 0.72, 1]
FONT = "DejaVuSerif"

def rect(**f):
    return {"type": "RectTransform", "fields": f}

def image(color, raycast=True, **extra):
    f = {"color": color}
    if not raycast: f["raycastTarget"] = False
    f.update(extra)
    return {"type": "Image", "fields": f}

def text(name, r, txt, size=22, color=PALE, align="MiddleCenter", wrap=False, bold=False):
    f = {"text": txt, "fontSize": size, "color": color, "alignment": align, "wordWrap": wrap, "font": FONT,
         "raycastTarget": False}
    if bold: f["fontStyle"] = "Bold"
    return {"name": name, "components": [rect(**r), {"type": "Text", "fields": f}]}

def button(name, r, caption, active=True):
    o = {"name": name, "components": [rect(**r), image([0.35, 0.22, 0.13, 1]), {"type": "Button", "fields": {"interactable": True}}],
         "children": [text("Text", {}, caption, bold=True)]}
    if not active: o["active"] = False
    return o

def top(y0, y1, x0=40, x1=-40):
    return {"anchorMin": [0, 0], "anchorMax": [1, 0], "offsetMin": [x0, y0], "offsetMax": [x1, y1]}

def box(x0, y0, x1, y1):
    return {"anchorMin": [0, 0], "anchorMax": [0, 0], "offsetMin": [x0, y0], "offsetMax": [x1, y1]}

def panel_frame(w, h, children):
    return {"name": "Panel", "components": [rect(anchor=[0.5, 0.5], size=[w, h]), image([0.17, 0.11, 0.07, 0.97])],
            "children": [{"name": "Inlay", "components": [rect(offsetMin=[10, 10], offsetMax=[-10, -10]),
                                                          image([0.24, 0.16, 0.1, 1], raycast=False)]}] + children}

def news_panel():
    P = "Canvas/Panel"
    panel = panel_frame(760, 560, [
        text("Title", top(24, 76, 40, -150), "", size=30, color=GOLD, bold=True),
        button("Close", box(620, 24, 730, 70), "Close"),
        {"name": "Picture", "active": False,
         "components": [rect(anchor=[0.5, 0.3], size=[160, 80]), image([1, 1, 1, 1], raycast=False, preserveAspect=True)]},
        text("Message", top(224, 456), "", size=20, align="UpperLeft", wrap=True),
        button("Previous", box(40, 484, 200, 532), "Previous"),
        button("Action", box(230, 484, 530, 532), ""),
        button("Next", box(560, 484, 720, 532), "Next"),
    ])
    panel["components"].append({"type": "PriorityMessageView", "fields": {
        "titleLabel": P + "/Title", "messageLabel": P + "/Message", "image": P + "/Picture",
        "actionButton": P + "/Action", "nextButton": P + "/Next", "previousButton": P + "/Previous",
        "closeButton": P + "/Close"}})
    panel["active"] = False
    return {"name": "NewsPanel", "layer": "GUI",
            "notes": "The news messages: the manager and its panel. Under the GameManager, so it lives for the whole run; the manager shows the panel over a region scene and hides its canvas otherwise.",
            "components": [{"type": "PriorityMessageManager", "fields": {"view": P, "canvas": "Canvas"}}],
            "children": [{"name": "Canvas", "layer": "GUI", "components": [{"type": "Canvas", "fields": {"sortingOrder": 80}}],
                          "children": [{"name": "Shade", "components": [rect(), image([0.04, 0.03, 0.02, 0.6])]}, panel]}]}

def promo_panel():
    P = "Canvas/Panel"
    panel = panel_frame(620, 420, [
        text("Title", top(24, 76), "Redeem a Code", size=30, color=GOLD, bold=True),
        text("Hint", top(84, 116), "Type the code a skald gave you.", size=20),
        {"name": "CodeInput", "components": [rect(**top(136, 188, 80, -80)), image([0.1, 0.06, 0.04, 1]),
                                             {"type": "InputField", "fields": {
                                                 "characterLimit": 40, "textComponent": P + "/CodeInput/Text",
                                                 "placeholder": P + "/CodeInput/Placeholder"}}],
         "children": [text("Placeholder", {"offsetMin": [12, 0], "offsetMax": [-12, 0]}, "Code", size=24,
                           color=[0.6, 0.54, 0.44, 1], align="MiddleLeft"),
                      text("Text", {"offsetMin": [12, 0], "offsetMax": [-12, 0]}, "", size=24, align="MiddleLeft")]},
        button("Redeem", box(200, 210, 420, 258), "Redeem"),
        text("Result", top(276, 340), "", size=22, wrap=True),
        button("Close", box(240, 352, 380, 396), "Close"),
    ])
    return {"name": "PromoPanel", "layer": "GUI",
            "notes": "The promo code panel, under the GameManager; the title scene's 'Redeem code' button and --open PromoCode show it.",
            "components": [{"type": "PromoCodeValidationView", "fields": {
                "panel": "Canvas", "codeInput": P + "/CodeInput", "validationButton": P + "/Redeem",
                "validationResultLabel": P + "/Result", "closeButton": P + "/Close"}}],
            "children": [{"name": "Canvas", "layer": "GUI", "active": False,
                          "components": [{"type": "Canvas", "fields": {"sortingOrder": 85}}],
                          "children": [{"name": "Shade", "components": [rect(), image([0.04, 0.03, 0.02, 0.6])]}, panel]}]}

for name, tree in (("NewsPanel", news_panel()), ("PromoPanel", promo_panel())):
    with open(os.path.join(DATA, "UI", name + ".json"), "w") as f:
        json.dump(tree, f, indent=1, ensure_ascii=False)
        f.write("\n")


def mesh(name, pos, txt, size=0.012, layer="GUI", color=(0.98, 0.94, 0.84, 1), anchor="MiddleCenter", align="Center"):
    return {"name": name, "layer": layer, "position": list(pos), "components": [{"type": "TextMesh", "fields": {
        "text": txt, "fontSize": 40, "characterSize": size, "anchor": anchor, "alignment": align, "color": list(color)}}]}

# ---- the region's news button --------------------------------------------------------------------------------
path = os.path.join(DATA, "Regions", "HomeGUI.json")
hud = json.load(open(path))
left = hud["children"][0]["children"][0]["children"][0]
assert left["name"] == "Left"
left["children"] = [c for c in left["children"] if c.get("name") != "NewsButton"]
base = "GUICamera/Edges/Left/NewsButton"
left["children"].append({
    "name": "NewsButton", "layer": "GUI", "position": [0.25, -0.72, 0],
    "components": [{"type": "PriorityMessageButton", "fields": {
        "button": base + "/Button", "unreadLabel": base + "/Button/Badge/Count",
        "unreadLabelBackground": base + "/Button/Badge"}}],
    "children": [{
        "name": "Button", "layer": "GUI", "active": False,
        "components": [{"type": "GenericButton"},
                       {"type": "BoxCollider", "fields": {"size": [0.36, 0.12, 0.04]}},
                       {"type": "ModelRenderer", "fields": {"model": "hud_button"}}],
        "children": [
            mesh("Caption", (0, 0, -0.03), "News"),
            {"name": "Badge", "layer": "GUI", "position": [0.19, 0.06, -0.04], "scale": [0.55, 0.55, 0.55],
             "active": False,
             "components": [{"type": "ModelRenderer", "fields": {"model": "hud_button_round", "color": [0.7, 0.16, 0.1, 1]}}],
             "children": [mesh("Count", (0, 0, -0.05), "", size=0.02)]},
        ]}]})
with open(path, "w") as f:
    json.dump(hud, f, indent=1, ensure_ascii=False)

# ---- the title scene's message board and promo button ----------------------------------------------------------
path = os.path.join(DATA, "Scenes", "MainMenu.json")
scene = json.load(open(path))
MINE = {"MessageBoard", "RedeemCodeButton"}
scene["objects"] = [o for o in scene["objects"] if o.get("name") not in MINE]

def plank(name, pos, caption, width, comps=(), size=0.04, active=True):
    o = {"name": name, "position": list(pos), "layer": "UI",
         "components": [{"type": "GenericButton"}] + list(comps) + [
             {"type": "BoxCollider", "fields": {"size": [width, 0.6, 0.12]}},
             {"type": "ModelRenderer", "fields": {"model": "title_button", "color": [1, 1, 1, 1]}},
             {"type": "ButtonHighlight", "fields": {"defaultMat": {"color": [1, 1, 1, 1]},
                                                    "highlightMat": {"color": [1.3, 1.15, 0.85, 1]}}}],
         "children": [mesh("Caption", (0, 0, -0.08), caption, size=size, layer="UI")]}
    if width != 2.4:
        o["scale"] = [width / 2.4, 1, 1]
        o["children"][0]["scale"] = [2.4 / width, 1, 1]
    if not active:
        o["active"] = False
    return o

B = "MessageBoard"
board = {"name": B, "position": [-5.0, 3.7, 0.2], "layer": "UI",
         "components": [{"type": "ServerMessage", "fields": {
             "background": B + "/Plate", "textObject": B + "/Text", "nextButton": B + "/NextButton",
             "previousButton": B + "/PreviousButton", "actionButton": B + "/ActionButton"}}],
         "children": [
             {"name": "Plate", "position": [0, 0, 0.1], "scale": [2.0, 0.5, 1], "layer": "UI",
              "components": [{"type": "ModelRenderer", "fields": {"model": "title_plate"}}]},
             mesh("Text", (0, 0, -0.02), "Word from the mainland comes with the ships.", size=0.028, layer="UI",
                  color=(0.93, 0.82, 0.55, 1)),
             plank("PreviousButton", (-1.6, -0.95, 0), "<", 0.8, size=0.06, active=False),
             plank("ActionButton", (0, -0.95, 0), "Read more", 1.9, size=0.035, active=False),
             plank("NextButton", (1.6, -0.95, 0), ">", 0.8, size=0.06, active=False),
         ]}
redeem = plank("RedeemCodeButton", (-2.6, -2.5, 0), "Redeem code", 2.0, comps=[{"type": "PromoCodeButton"}])
scene["objects"] += [board, redeem]
with open(path, "w") as f:
    json.dump(scene, f, indent=1, ensure_ascii=False)
    f.write("\n")
