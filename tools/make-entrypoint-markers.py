#!/usr/bin/env python3
"""Writes the adventure marker templates data/EntryPoints/entrypoint_<slot>.json.

Every map slot of every region gets one (Home 0-9, Ruined Village 100-109,
Foreign Stronghold 200-209, Thickwood 300-309), all alike but for the region's
colour: a standing stone with a pennant, a solid ground-level box the avatar
walks to, and a label the marker writes the adventure's name on.

    python3 tools/make-entrypoint-markers.py [data-folder]
"""

import json
import os
import sys

REGIONS = [
    # offset, the pennant's colour
    (0, [0.62, 0.16, 0.12, 1]),    # Home: the clan's red
    (100, [0.55, 0.5, 0.36, 1]),   # Ruined Village: weathered ochre
    (200, [0.2, 0.3, 0.58, 1]),    # Foreign Stronghold: the foreigners' blue
    (300, [0.2, 0.42, 0.22, 1]),   # Thickwood: moss green
]
SLOTS_PER_REGION = 10


def marker(slot, colour):
    return {
        "name": "entrypoint_%d" % slot,
        "tag": "AdventureSource",
        "components": [
            {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}},
            # Ground level and solid: the avatar walks up to it and stops at its side.
            {"type": "BoxCollider", "fields": {"size": [1.4, 1.0, 1.4], "center": [0, 0.5, 0]}},
            {"type": "AdventureSource", "fields": {"textObject": "Label"}},
        ],
        "children": [
            {"name": "Stone", "components": [
                {"type": "ModelRenderer", "fields": {"model": "adventure_stone"}}]},
            {"name": "Pennant", "position": [0.45, 0, 0], "components": [
                {"type": "ModelRenderer", "fields": {"model": "adventure_pennant", "color": colour}}]},
            {"name": "Label", "position": [0, 2.6, 0], "components": [
                {"type": "TextMesh", "fields": {"text": "", "characterSize": 0.25, "fontSize": 48,
                                                "anchor": "MiddleCenter", "alignment": "Center",
                                                "color": [1, 0.96, 0.86, 1]}}]},
        ],
    }


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    out = os.path.join(data, "EntryPoints")
    os.makedirs(out, exist_ok=True)
    for offset, colour in REGIONS:
        for index in range(SLOTS_PER_REGION):
            slot = offset + index
            with open(os.path.join(out, "entrypoint_%d.json" % slot), "w", encoding="utf-8") as f:
                json.dump(marker(slot, colour), f, indent=1)
                f.write("\n")


if __name__ == "__main__":
    main()
