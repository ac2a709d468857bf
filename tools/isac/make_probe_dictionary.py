#!/usr/bin/env python3
"""Writes data/ISAC/ProbeTagDictionary.json, the sample probe tag dictionary, from the sample
dye table data/sources/dyes.csv. Run from the repository root after changing the table."""
import csv
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
LASERS = [("UV", 355), ("Violet", 405), ("Blue", 488), ("Yellow-Green", 561), ("Red", 640)]
CATEGORIES = {
    "organic": "Small organic fluorochrome",
    "tandem": "Tandem dye: a donor passing its energy to an acceptor",
    "polymer": "Fluorescent polymer dye",
    "protein": "Fluorescent protein of algae (phycobiliprotein, peridinin chlorophyll)",
    "qdot": "Semiconductor nanocrystal",
    "fp": "Genetically encoded fluorescent protein",
    "dna": "DNA stain",
    "viability": "Viability dye",
}


def number(text):
    value = float(text)
    return int(value) if value.is_integer() else value


def main():
    with open(ROOT / "data/sources/dyes.csv", newline="", encoding="utf-8") as f:
        lines = [line for line in f if not line.startswith("#")]
    dyes = list(csv.DictReader(lines))
    tags, per_kind, per_laser = [], {}, {}
    for d in dyes:
        names = [d["name"]] + [s for s in d["synonyms"].split("|") if s]
        tag = min(names, key=len)  # the shortest name is the tag; the others are synonyms
        ex, em = number(d["ex"]), number(d["em"])
        laser = min(LASERS, key=lambda l: abs(l[1] - ex))[0]
        tags.append({
            "Probe Tag": tag,
            "Fluorochrome": d["name"],
            "Synonyms": "; ".join(n for n in names[1:] if n != tag),
            "Category": d["kind"],
            "Ex Max (nm)": ex,
            "Em Max (nm)": em,
            "Laser": laser,
        })
        per_kind[d["kind"]] = per_kind.get(d["kind"], 0) + 1
        per_laser[laser] = per_laser.get(laser, 0) + 1
    categories = [{"Category": k, "Description": CATEGORIES.get(k, ""), "Probe Tags": n}
                  for k, n in per_kind.items()]
    lasers = [{"Laser": name, "Line (nm)": wl, "Probe Tags": per_laser.get(name, 0)}
              for name, wl in LASERS]
    dictionary = {"ProbeTagDictionary": [{"Probe Tags": tags}, {"Categories": categories},
                                         {"Laser Lines": lasers}]}
    out = ROOT / "data/ISAC/ProbeTagDictionary.json"
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text(json.dumps(dictionary, indent=1, ensure_ascii=False) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
