"""The web backend stand-in's configuration files: the three server-side data files one version
newer than the shipped copies (so a first launch downloads and applies them), and one A/B test
group's variants of the game configuration and the room table (test 1, group 1), which the
backend serves for "/info/gameconfig/tid/1/gid/1" and "/info/roomconfig/tid/1/gid/1" to an
account in that group. Made from the shipped files under assets/xml."""
import os
import re

# file, announced version, variant version (None: no variant), changes of the variant
CONFIGS = [
    ("GameConfigs.xml", "20.4", "20.5", [("RatePrompt2_Day", "7")]),
    ("LevelData.xml", "2.3", None, []),
    ("RoomData.xml", "8.9", "9.0", []),
]
TEST_ID, GROUP_ID = 1, 1


def _with(text, version, changes):
    text = re.sub(r"<fileVersion>[^<]*</fileVersion>", "<fileVersion>%s</fileVersion>" % version, text, count=1)
    for key, value in changes:
        text = re.sub(r"<%s>[^<]*</%s>" % (key, key), "<%s>%s</%s>" % (key, value, key), text, count=1)
    return text


def generate(art):
    for name, version, variant, changes in CONFIGS:
        with open(os.path.join(art.ASSETS, "xml", name), encoding="utf-8") as f:
            shipped = f.read()
        art.write(os.path.join(art.BACKEND_FIXTURES, name), _with(shipped, version, []))
        if variant:
            stem = name[:-len(".xml")]
            art.write(os.path.join(art.BACKEND_FIXTURES, "%s_%d_%d.xml" % (stem, TEST_ID, GROUP_ID)),
                      _with(shipped, variant, changes))
