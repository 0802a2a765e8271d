#!/usr/bin/env python3
"""Writes the title scene's boards into data/Scenes/MainMenu.json.

The scene's camera, tour, quality board and scenery are kept; every object
this script owns (listed in OWNED) is replaced, so running it again gives the
same file. Also writes the perk-button template, the board models and the
board materials. Run from the repository root: tools/make-title-boards.py
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "data")

GOLD = [0.93, 0.82, 0.55, 1]
PALE = [0.98, 0.94, 0.84, 1]
DIM = [0.8, 0.76, 0.66, 1]
CAMERA = "Menu Camera"


def text(name, pos, txt, size=0.05, font=40, color=PALE, anchor="MiddleCenter", align="Center"):
    return {"name": name, "position": list(pos), "layer": "UI",
            "components": [{"type": "TextMesh", "fields": {
                "text": txt, "fontSize": font, "characterSize": size, "anchor": anchor,
                "alignment": align, "color": color}}]}


def model(name, pos, mdl, scale=None, extra=None):
    o = {"name": name, "position": list(pos), "layer": "UI",
         "components": [{"type": "ModelRenderer", "fields": {"model": mdl}}]}
    if scale:
        o["scale"] = list(scale)
    if extra:
        o["components"] += extra
    return o


def button(name, pos, caption, comps=(), width=2.4, mdl="title_button", size=0.05, generic=True, sound=True):
    """A 3D button: plank, collider and caption; comps are its behaviours."""
    components = []
    # A camera button plays its own click.
    moves = any(c["type"] == "MoveCameraFrontButton" for c in comps)
    if generic:
        g = {"type": "GenericButton"}
        if not sound or moves:
            g["fields"] = {"sound": False}
        components.append(g)
    components += list(comps)
    components += [
        {"type": "BoxCollider", "fields": {"size": [width, 0.6, 0.12]}},
        {"type": "ModelRenderer", "fields": {"model": mdl, "color": [1, 1, 1, 1]}},
        {"type": "ButtonHighlight", "fields": {
            "defaultMat": {"color": [1, 1, 1, 1]}, "highlightMat": {"color": [1.3, 1.15, 0.85, 1]}}},
    ]
    o = {"name": name, "position": list(pos), "layer": "UI", "components": components,
         "children": [text("Caption", (0, 0, -0.08), caption, size=size)]}
    if width != 2.4:
        o["scale"] = [width / 2.4, 1, 1]
        o["children"][0]["scale"] = [2.4 / width, 1, 1]
    return o


def camera_to(target, offset=(0, 0, -10)):
    return {"type": "MoveCameraFrontButton",
            "fields": {"moveObject": CAMERA, "target": target, "offset": list(offset)}}


def view(depth):
    """The menu camera's view of a board face depth units behind the root:
    (centre height, height, width) on that face, for a 16:9 screen. The camera
    looks 8 degrees down with a 50 degree field of view."""
    distance = 10 + depth
    return -distance * 0.1405, distance * 0.9326, distance * 0.9326 * 16 / 9


def board(name, pos, depth, heading, children):
    """A board: its root is the point the camera stands 10 units in front of;
    its face lies depth units behind that point and fills most of the view."""
    cy, h, w = view(depth)
    face = [model("Backboard", (0, cy, depth + 0.15), "title_board", scale=(w * 0.94 / 4, h * 0.92 / 4, 1))]
    if heading:
        face.append(text("Heading", (0, cy + h / 2 - 0.06 * (10 + depth), depth - 0.05), heading,
                         size=0.0075 * (10 + depth), color=GOLD))
    for c in children:
        c = json.loads(json.dumps(c))
        c["position"][2] = c["position"][2] + depth
        face.append(c)
    return {"name": name, "position": list(pos), "layer": "UI", "children": face}


def back(name, target, pos):
    return button(name, pos, "Back", [camera_to(target)], width=1.6)


# ---- the boards -----------------------------------------------------------------------------------------------

PLAY = "Boards/PlayBoard"
NEWGAME = "Boards/NewGameBoard"
CREATION = "Boards/CreationBoard"
PERKS = "Boards/FirstPerkBoard"
FINAL = "Boards/FinishBoard"
KEYS = "Boards/NameBoard"
STATS = "Boards/StatisticsBoard"
GRAVE = "Boards/GraveyardBoard"
STORE = "Boards/StoreBoard"


def play_board():
    # The camera's first place: the scene's title and quality board stand on its face (z 0).
    view = {"name": "PreviousCharacterView", "position": [-4.4, 0, 0], "layer": "UI",
            "components": [{"type": "PreviousCharacterView", "fields": {
                "warriorPos": PLAY + "/PreviousCharacterView/WarriorPos",
                "shieldPos": PLAY + "/PreviousCharacterView/ShieldPos",
                "weaponPos": PLAY + "/PreviousCharacterView/WeaponPos",
                "nameTextObject": PLAY + "/PreviousCharacterView/Name",
                "statsObject": PLAY + "/PreviousCharacterView/Stats"}}],
            "children": [
                {"name": "WarriorPos", "position": [-0.9, -2.9, 0.4], "rotation": [0, 160, 0], "layer": "UI"},
                {"name": "ShieldPos", "position": [-1.9, -2.2, 0.3], "rotation": [0, 180, 0], "layer": "UI"},
                {"name": "WeaponPos", "position": [0.1, -2.0, 0.3], "rotation": [0, 180, 20], "layer": "UI"},
                text("Name", (0, 1.6, 0), "", size=0.07, color=GOLD),
                text("Stats", (0.1, 1.1, 0), "", size=0.04, anchor="UpperCenter"),
            ]}
    children = [
        view,
        button("ContinueButton", (0, 0.7, 0), "Continue", [{"type": "StartGameButton"}], generic=False),
        button("NewGameButton", (0, -0.1, 0), "New Game", [{"type": "NewGameButton", "fields": {
            "moveObject": CAMERA, "target": PLAY, "newGameMenu": NEWGAME, "offset": [0, 0, -10]}}], generic=False),
        button("StatisticsButton", (0, -0.9, 0), "Statistics", [camera_to(STATS)], generic=False),
        button("GraveyardButton", (0, -1.7, 0), "Graveyard", [camera_to(GRAVE)], generic=False),
        button("StoreButton", (0, -2.5, 0), "Store", [camera_to(STORE)], generic=False),
        button("SoundsButton", (3.3, -2.05, 0), "Sounds: On", width=1.9, size=0.04),
        button("MusicButton", (5.3, -2.05, 0), "Music: On", width=1.9, size=0.04),
        button("WebLinkButton", (4.3, -2.7, 0), "Our Web Site", width=2.2, size=0.04),
        button("AchievementsButton", (3.3, 4.2, 0), "Achievements", width=1.9, size=0.035),
        button("LeaderboardsButton", (5.3, 4.2, 0), "Leaderboards", width=1.9, size=0.035),
    ]
    root = {"name": "PlayBoard", "position": [0, 2, 2], "layer": "UI", "children": []}
    for c in children:
        c["position"] = [c["position"][0], c["position"][1] - 2, c["position"][2] - 2]
        root["children"].append(c)
    return root


def new_game_board():
    return board("NewGameBoard", (0, 18, 2), -2, "A New Life", [
        text("Story", (0, 0.6, 0), "The last of your line lies in the mound.\nTake up the sword again: a new warrior\n"
             "sets out from the farm by the fjord.", size=0.045, color=DIM),
        button("CreateButton", (0, -1.3, 0), "Create Warrior", [camera_to(CREATION)], generic=False),
        back("BackButton", PLAY, (0, -2.4, 0)),
    ])


DESC = 0.05  # 40 letters of a description make 4 units


def lock_notice(name, pos):
    return {"name": name, "position": list(pos), "layer": "UI", "children": [
        model("LockPlate", (0, 0, 0.05), "title_plate", scale=(2.2, 0.6, 1)),
        text("LockText", (0, 0, -0.02), "", size=0.04),
    ]}


def creation_board():
    c = CREATION
    return board("CreationBoard", (40, 2, 2), 4, "Create Your Warrior", [
        text("ClanHeading", (-8.0, 2.9, 0), "Clan", size=0.07, color=GOLD),
        {"name": "ClanButtonPos", "position": [-8.0, 2.0, -0.1], "layer": "UI"},
        text("ClanDesc", (-10.0, -1.8, 0), "", size=DESC, anchor="UpperLeft", align="Left"),
        model("ClanEmblem", (-8.0, -5.6, 0), "clan_emblem"),
        text("ReligionHeading", (-2.6, 2.9, 0), "Faith", size=0.07, color=GOLD),
        {"name": "ReligionButtonPos", "position": [-2.6, 3.0, -0.1], "layer": "UI"},
        text("ReligionDesc", (-4.6, -0.8, 0), "", size=DESC, anchor="UpperLeft", align="Left"),
        model("ReligionChristian", (-2.6, -5.6, 0), "religion_cross"),
        model("ReligionPagan", (-2.6, -5.6, 0), "religion_hammer"),
        text("PersonalityHeading", (2.6, 2.9, 0), "Personality", size=0.07, color=GOLD),
        {"name": "PersonalityButtonPos", "position": [2.6, 2.0, -0.1], "layer": "UI"},
        text("PersonalityDesc", (4.7, 2.3, 0), "", size=DESC, anchor="UpperLeft", align="Left"),
        lock_notice("LockedPersonality", (7.0, -1.9, 0)),
        text("PriceDisplay", (7.0, -3.5, 0), "", size=0.055, color=GOLD),
        button("ChoosePerkButton", (7.0, -5.2, 0), "Choose Perk", [camera_to(PERKS)], size=0.06),
        back("BackButton", PLAY, (-9.4, -7.5, 0)),
    ]), {
        "type": "CharacterCreation", "fields": {
            "perkButtonPrefab": "MainMenu/PerkButton",
            "clanButtonPos": c + "/ClanButtonPos",
            "religionButtonPos": c + "/ReligionButtonPos",
            "personalityButtonPos": c + "/PersonalityButtonPos",
            "toFirstPerkButton": c + "/ChoosePerkButton",
            "startGameButton": FINAL + "/StartGameButton",
            "clanRenderer": c + "/ClanEmblem",
            "clanMatEagle": "Materials/emblem_eagle",
            "clanMatElk": "Materials/emblem_elk",
            "clanMatBear": "Materials/emblem_bear",
            "clanMatClanless": "Materials/emblem_clanless",
            "religionObjChristian": c + "/ReligionChristian",
            "religionObjPagan": c + "/ReligionPagan",
            "finalizationMenu": FINAL,
            "firstPerkSelectionMenu": PERKS,
            "lockedPersonalityObject": c + "/LockedPersonality",
            "lockedPersonalityText": c + "/LockedPersonality/LockText",
            "clanDesc": c + "/ClanDesc",
            "religionDesc": c + "/ReligionDesc",
            "personlityDesc": c + "/PersonalityDesc",
            "priceDisplays": [c + "/PriceDisplay", PERKS + "/PriceDisplay", FINAL + "/PriceDisplay"],
        }}


def drag_list(prefix, x, top, rows):
    """The list's column and the drag area behind it. The area grows downwards
    from its top edge to one unit a row when the list is built (its collider is
    one unit high); the buttons stand on their own column, which the area does
    not carry (it would place its own column rows x rows / 2 below itself)."""
    return [
        {"name": "PerkButtons", "position": [x, top, -0.1], "layer": "UI"},
        {"name": "PerkDrag", "position": [x, top, 0.05], "layer": "UI", "components": [
            {"type": "BoxCollider", "fields": {"size": [3.0, 1.0, 0.05]}},
            {"type": "DragArea", "fields": {"menuCamera": CAMERA, "usePhysics": True}}]},
    ]


def perk_board():
    p = PERKS
    return board("FirstPerkBoard", (70, 2, 2), 4, None, drag_list(p, -8.0, 2.4, 10) + [
        text("Title", (0, 3.7, 0), "Choose Perk for level 1", size=0.09, color=GOLD),
        text("Desc", (-5.6, 2.4, 0), "", size=DESC, anchor="UpperLeft", align="Left"),
        lock_notice("LockedPerk", (6.5, -1.9, 0)),
        text("PriceDisplay", (6.5, -3.5, 0), "", size=0.055, color=GOLD),
        button("NextButton", (6.5, -5.2, 0), "Next", [camera_to(FINAL)], size=0.06),
        back("BackButton", CREATION, (-9.4, -7.5, 0)),
    ]), {
        "type": "PerkSelectionMenu", "fields": {
            "perkButtonsPos": p + "/PerkButtons", "titleObject": p + "/Title", "descObject": p + "/Desc",
            "dragArea": p + "/PerkDrag", "creationManager": CREATION, "nextButton": p + "/NextButton",
            "backButton": p + "/BackButton", "number": 1, "lockedPerkObject": p + "/LockedPerk",
            "lockedPerkText": p + "/LockedPerk/LockText"}}


def finish_board():
    f = FINAL
    return board("FinishBoard", (100, 2, 2), 4, "Your Warrior", drag_list(f, -8.4, 2.4, 10) + [
        text("Desc", (-6.5, 2.4, 0), "", size=DESC, anchor="UpperLeft", align="Left"),
        text("Name", (5.5, 2.5, 0), "", size=0.1, color=GOLD),
        button("SwitchNameButton", (4.1, 1.4, 0), "Change Name", [camera_to(KEYS)], width=2.6),
        button("RandomNameButton", (6.9, 1.4, 0), "Random Name", width=2.6),
        button("GenderButton", (5.5, 0.4, 0), "Male", width=2.6),
        button("LevelMinusButton", (3.9, -0.6, 0), "-", width=0.8, size=0.1),
        text("Level", (5.5, -0.6, 0), "Level 1", size=0.07),
        button("LevelAddButton", (7.1, -0.6, 0), "+", width=0.8, size=0.1),
        {"name": "ReuseRow", "position": [5.5, -1.6, 0], "layer": "UI", "children": [
            button("ReuseEquipmentButton", (0, 0, 0), "Reuse Equipment", width=3.0, size=0.045),
            model("Checkmark", (1.9, 0, -0.05), "checkmark"),
        ]},
        text("PriceDisplay", (5.5, -3.0, 0), "", size=0.055, color=GOLD),
        button("StartGameButton", (5.5, -4.6, 0), "Start Game", width=3.2, size=0.07),
        {"name": "StoreCameraButton", "position": [0, 0, 0], "layer": "UI", "components": [camera_to(STORE)]},
        back("BackButton", PERKS, (-9.4, -7.5, 0)),
    ]), {
        "type": "FinalizeCharacter", "fields": {
            "creationManager": CREATION,
            "activateButtons": [PERKS + "/NextButton", KEYS + "/OkButton", KEYS + "/CancelButton"],
            "deactivateButton": f + "/BackButton",
            "startGameButton": f + "/StartGameButton",
            "randomNameButton": f + "/RandomNameButton",
            "genderButton": f + "/GenderButton",
            "reuseEquipmentButton": f + "/ReuseRow/ReuseEquipmentButton",
            "reuseEquipmentCheckmark": f + "/ReuseRow/Checkmark",
            "nameMenu": KEYS,
            "levelAddButton": f + "/LevelAddButton",
            "levelMinusButton": f + "/LevelMinusButton",
            "switchNameButton": f + "/SwitchNameButton",
            "nameMesh": f + "/Name",
            "levelTextObject": f + "/Level",
            "dummyStoreButton": f + "/StoreCameraButton",
            "perkButtonsPos": f + "/PerkButtons",
            "descObject": f + "/Desc",
            "dragArea": f + "/PerkDrag"}}


def name_board():
    k = KEYS
    rows = ["QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"]
    keys = []
    paths = []
    for r, row in enumerate(rows):
        for i, letter in enumerate(row):
            x = (i - (len(row) - 1) / 2) * 1.05
            keys.append(button("Key" + letter, (x, 0.2 - r * 1.0, 0), letter,
                               [{"type": "KeyboardButton", "fields": {"key": letter}}],
                               width=0.9, mdl="key_button", size=0.07, generic=False))
            paths.append(k + "/Key" + letter)
    keys += [
        button("BackspaceButton", (5.0, -1.8, 0), "Delete", width=1.8, size=0.05),
        button("OkButton", (1.4, -3.3, 0), "OK", [camera_to(FINAL)], width=2.2),
        button("CancelButton", (-1.4, -3.3, 0), "Cancel", [camera_to(FINAL)], width=2.2),
        model("NamePlate", (0, 1.3, 0.05), "title_plate", scale=(2.6, 0.45, 1)),
        text("Name", (0, 1.3, -0.02), "", size=0.08, color=GOLD),
    ]
    return board("NameBoard", (100, -18, 2), 0, "Name Your Warrior", keys), {
        "type": "NameChangeMenu", "fields": {
            "creationManager": CREATION, "nameObject": k + "/Name", "keyButtons": paths,
            "cancelButton": k + "/CancelButton", "okButton": k + "/OkButton", "backspace": k + "/BackspaceButton"}}


def stats_board():
    s = STATS
    return board("StatisticsBoard", (-40, 2, 2), -2, "All Your Lives", [
        text("Titles", (-2.8, 1.2, 0), "", size=0.045, anchor="UpperLeft", align="Left"),
        text("Values", (2.8, 1.2, 0), "", size=0.045, anchor="UpperRight", align="Right"),
        text("Spare1", (0, 1.2, 0), "", size=0.045, anchor="UpperLeft", align="Left"),
        text("Spare2", (0, 1.2, 0), "", size=0.045, anchor="UpperLeft", align="Left"),
        button("ShowButton", (-2.6, -2.2, 0), "Show Totals", width=2.2),
        button("ClearButton", (0, -2.2, 0), "Clear", width=1.4),
        button("ResetAchievementsButton", (2.5, -2.2, 0), "Reset Achievements", width=2.8, size=0.04),
        back("BackButton", PLAY, (0, -3.2, 0)),
    ]), {
        "type": "MainMenuStatDisplay", "fields": {
            "columns": [s + "/Titles", s + "/Values", s + "/Spare1", s + "/Spare2"],
            "titleColumnWidth": 20, "statColumnWidth": 10,
            "initButton": s + "/ShowButton", "clearButton": s + "/ClearButton",
            "resetAchievementsButton": s + "/ResetAchievementsButton"}}


def graveyard_board():
    return board("GraveyardBoard", (-40, 18, 2), -2, None, [
        {"template": "MainMenu/GraveyardBoard", "name": "Graveyard", "position": [0, -0.5, 0],
         "scale": [1.4, 1.4, 1.4]},
        back("BackButton", PLAY, (0, -3.9, 0)),
    ])


def store_board():
    return board("StoreBoard", (0, -18, 2), -2, "Trader's Stall", [
        text("Notice", (0, 0.3, 0), "The trader has not put out his wares yet.", size=0.045, color=DIM),
        back("BackButton", PLAY, (0, -2.6, 0)),
    ])


def with_component(pair):
    obj, comp = pair
    obj.setdefault("components", []).insert(0, comp)
    return obj


def boards():
    return {"name": "Boards", "layer": "UI", "children": [
        play_board(), new_game_board(), with_component(creation_board()), with_component(perk_board()),
        with_component(finish_board()), with_component(name_board()), with_component(stats_board()),
        graveyard_board(), store_board()]}


def title_controller():
    p = PLAY
    return {"name": "MainMenu", "components": [{"type": "MainMenu", "fields": {
        "newCharacterPosition": CREATION,
        "continueButton": p + "/ContinueButton",
        "testObjects": [],
        "menuCamera": CAMERA,
        "showAchievementsButton": p + "/AchievementsButton",
        "showLeaderboardsButton": p + "/LeaderboardsButton",
        "weblinkButton": p + "/WebLinkButton",
        "soundsButton": p + "/SoundsButton",
        "musicButton": p + "/MusicButton"}}]}


def character_factory():
    return {"name": "CharacterFactory", "components": [{"type": "CharacterFactory", "fields": {
        "baseCharacterTemplate": "CharacterModels/warrior_male",
        "baseFemaleCharacterTemplate": "CharacterModels/warrior_female"}}]}


OWNED = {"Boards", "MainMenu", "CharacterFactory"}


def write_scene():
    path = os.path.join(DATA, "Scenes", "MainMenu.json")
    with open(path) as f:
        scene = json.load(f)
    kept = [o for o in scene["objects"] if o.get("name") not in OWNED]
    # The menu camera draws the boards far away too.
    for o in kept:
        if o.get("name") == CAMERA:
            for c in o["components"]:
                if c["type"] == "Camera":
                    c["fields"]["farClipPlane"] = 40
    scene["objects"] = kept + [character_factory(), boards(), title_controller()]
    with open(path, "w") as f:
        json.dump(scene, f, indent=1, ensure_ascii=False)
        f.write("\n")


def perk_button_template():
    return {"name": "PerkButton", "layer": "UI", "components": [
        {"type": "PerkButton", "fields": {
            "textObject": "Caption", "selectedMat": "Materials/perk_selected",
            "defaultMat": "Materials/perk_normal", "highlightMat": "Materials/perk_highlight",
            "selectedMesh": "perk_button_selected"}},
        {"type": "BoxCollider", "fields": {"size": [3.0, 0.8, 0.12]}},
        {"type": "ModelRenderer", "fields": {"model": "perk_button", "material": "Materials/perk_normal"}}],
        "children": [text("Caption", (0, 0, -0.1), "", size=0.045)]}


def models():
    def box(pos, scale, color, rot=None):
        p = {"shape": "box", "position": pos, "scale": scale, "color": color}
        if rot:
            p["rotation"] = rot
        return p
    return {"models": [
        {"name": "title_board", "parts": [
            box([0, 0, 0.06], [4.0, 4.0, 0.1], "#4d3720"), box([0, 0, 0], [3.86, 3.86, 0.03], "#6d5032"),
            box([0, 1.96, -0.03], [4.08, 0.1, 0.08], "#3a2914"), box([0, -1.96, -0.03], [4.08, 0.1, 0.08], "#3a2914")]},
        {"name": "title_plate", "parts": [box([0, 0, 0], [2.0, 2.0, 0.05], "#2e2418")]},
        {"name": "title_button", "parts": [
            box([0, 0, 0.03], [2.4, 0.6, 0.06], "#8a6238"), box([0, 0, -0.005], [2.28, 0.5, 0.02], "#9c7446")]},
        {"name": "perk_button", "parts": [
            box([0, 0, 0.03], [3.0, 0.8, 0.06], "#ffffff"), box([-1.42, 0, -0.01], [0.08, 0.7, 0.03], "#3a2914")]},
        {"name": "perk_button_selected", "parts": [
            box([0, 0, 0.0], [3.1, 0.86, 0.1], "#ffffff"), box([-1.45, 0, -0.06], [0.1, 0.76, 0.03], "#f2d27a"),
            box([1.45, 0, -0.06], [0.1, 0.76, 0.03], "#f2d27a")]},
        {"name": "key_button", "parts": [box([0, 0, 0.03], [2.4, 0.6, 0.08], "#6f5131")]},
        {"name": "clan_emblem", "parts": [
            {"shape": "cylinder", "position": [0, 0, 0], "rotation": [90, 0, 0], "scale": [1.4, 0.08, 1.4],
             "color": "#ffffff"},
            {"shape": "cylinder", "position": [0, 0, -0.05], "rotation": [90, 0, 0], "scale": [0.3, 0.05, 0.3],
             "color": "#b89c5a"}]},
        {"name": "religion_cross", "parts": [
            box([0, 0, 0], [0.18, 1.1, 0.08], "#d9c38a"), box([0, 0.2, 0], [0.7, 0.18, 0.08], "#d9c38a")]},
        {"name": "religion_hammer", "parts": [
            box([0, 0.05, 0], [0.16, 1.0, 0.08], "#8c8a86"), box([0, -0.5, 0], [0.75, 0.3, 0.1], "#b3b0aa"),
            box([0, 0.58, 0], [0.24, 0.12, 0.08], "#6d5032")]},
        {"name": "checkmark", "parts": [
            box([-0.1, -0.05, 0], [0.12, 0.35, 0.05], "#e6d48c", rot=[0, 0, 40]),
            box([0.1, 0.05, 0], [0.12, 0.55, 0.05], "#e6d48c", rot=[0, 0, -30])]},
    ]}


MATERIALS = {
    "perk_normal": {"color": [0.56, 0.41, 0.25, 1]},
    "perk_selected": {"color": [0.93, 0.82, 0.55, 1]},
    "perk_highlight": {"color": [0.7, 0.53, 0.33, 1]},
    "emblem_elk": {"color": [0.2, 0.45, 0.28, 1]},
    "emblem_eagle": {"color": [0.25, 0.38, 0.62, 1]},
    "emblem_bear": {"color": [0.55, 0.24, 0.17, 1]},
    "emblem_clanless": {"color": [0.5, 0.48, 0.44, 1]},
}


def put_graveyard_on_the_menu_layer():
    # The title's menu camera draws only the menu layer.
    path = os.path.join(DATA, "MainMenu", "GraveyardBoard.json")
    with open(path) as f:
        tree = json.load(f)

    def walk(o):
        o["layer"] = "UI"
        for c in o.get("children", []):
            walk(c)
    walk(tree)
    with open(path, "w") as f:
        json.dump(tree, f, indent=1, ensure_ascii=False)
        f.write("\n")


def main():
    write_scene()
    with open(os.path.join(DATA, "MainMenu", "PerkButton.json"), "w") as f:
        json.dump(perk_button_template(), f, indent=1)
        f.write("\n")
    with open(os.path.join(DATA, "Models", "title.json"), "w") as f:
        json.dump(models(), f, indent=1)
        f.write("\n")
    for name, mat in MATERIALS.items():
        with open(os.path.join(DATA, "Materials", name + ".json"), "w") as f:
            json.dump(mat, f)
            f.write("\n")
    put_graveyard_on_the_menu_layer()


if __name__ == "__main__":
    main()
