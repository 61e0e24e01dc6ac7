#!/usr/bin/env python3
"""Compares the dynamic symbols each library exports with what it is meant to export.

Arguments: --nm NM name=path ... Every exported symbol must be expected (an exact name or a pattern of its
library), the names every library must export must be there, and nothing of the C++ standard library, of
another library's namespace or of the static part's allocator may leak.
"""
import fnmatch
import re
import subprocess
import sys

# Prefixes of demangled names that name the entity behind a symbol ("vtable for Image::CFoo").
SPECIAL = re.compile(r"^(typeinfo name for |typeinfo for |vtable for |VTT for |construction vtable for |"
                     r"guard variable for |(?:non-)?virtual thunk to |covariant return thunk to )")

# What no library may export: standard-library and compiler-support code, the static part's module-wide
# allocator and its section bounds (checked on mangled names).
FORBIDDEN = ["_ZSt*", "_ZNSt*", "_ZNKSt*", "_ZNSa*", "_ZNSs*", "_ZNSb*", "_ZTISt*", "_ZTSSt*", "_ZTVSt*",
             "_ZTINSt*", "_ZTSNSt*", "_ZTVNSt*", "_ZN9__gnu_cxx*", "_ZNK9__gnu_cxx*", "_Znw*", "_Zna*", "_Zdl*",
             "_Zda*", "__start_*", "__stop_*"]
FOREIGN_ZOBJ = ["_ZN4ZObj*", "_ZNK4ZObj*", "_ZTIN4ZObj*", "_ZTSN4ZObj*", "_ZTVN4ZObj*", "_ZTIPN4ZObj*",
                "_ZTSPN4ZObj*"]

# Symbols a sanitizer's instrumentation adds beside an exported global (ASan's ODR indicators).
INSTRUMENTATION = ["__odr_asan.*", "__asan_*", "__ubsan_*", "__tsan_*", "__sancov_*"]

# Per library: names it must export, patterns of C names, and C++ scopes (a demangled name is expected when
# the entity it names starts with one of them).
EXPECTED = {
    "lectra": {
        "required": ["DllMain", "PavoCreateSession", "PavoDestroySession", "PavoGetVersionInfo",
                     "ZeltInitialize", "ZeltDeinitialize", "ZeltGetVersionInfo"],
        "c": ["Pavo*", "Zelt*"],
        "cxx": [],
        "forbidden": FOREIGN_ZOBJ,
    },
    "kitora": {
        "required": ["DllMain"],
        "c": ["Initialize", "Deinitialize", "SetExternalAssetsPath", "GetLastErrorMessage",
              "SetLastErrorMessage", "CreateContext", "SetMinFramesCount", "AddImage", "AddImageNv21",
              "GetResult", "GetResultNv21", "DestroyContext", "CreateImagePdfWriter", "ImageFromHandle",
              "PrintDebugTimers"],
        "cxx": ["Velmora::"],
        "forbidden": FOREIGN_ZOBJ,
    },
    "scenra": {"required": ["DllMain"], "c": [], "cxx": ["Scenra::"], "forbidden": FOREIGN_ZOBJ},
    "vedosdk": {"required": ["DllMain"], "c": ["Java_*", "JNI_OnLoad", "JNI_OnUnload"], "cxx": [],
                "forbidden": FOREIGN_ZOBJ},
    "pixolosdk": {"required": ["DllMain"], "c": ["Java_*", "JNI_OnLoad", "JNI_OnUnload"], "cxx": [],
                  "forbidden": FOREIGN_ZOBJ},
    "pixolo": {
        "required": ["DllMain", "_ZN5Image16MakeTempFileNameERN4ZObj14CUnicodeStringERKS1_S4_"],
        "c": [],
        # The imaging library's namespaces, and its classes and helpers of the global namespace.
        "cxx": ["Image::", "ImageLegacy::", "Morvane::", "ZeltFormats::", "Pixolo::", "Mobile::", "Rgn::",
                "GarbageCollector::", "C", "I"],
        "forbidden": FOREIGN_ZOBJ,
    },
    "VelmoraZLib": {"required": ["DllMain"], "c": [], "cxx": ["Zlib::"], "forbidden": FOREIGN_ZOBJ},
    "Dravon": {"required": ["DllMain"], "c": [], "cxx": ["Dravon::"], "forbidden": FOREIGN_ZOBJ},
    "ZML": {"required": ["DllMain"], "c": [], "cxx": ["ZML::"], "forbidden": FOREIGN_ZOBJ},
    "ZeltObj": {"required": ["_ZN4ZObj14DoCreateObjectEPKc"], "c": [], "cxx": ["ZObj::"], "forbidden": []},
    "Corvin": {
        "required": ["GetModuleHandleA", "TlsAlloc", "InterlockedIncrement"],
        # The portability layer's Windows-style C functions.
        "c": ["[A-Z]*"],
        "cxx": ["Corvin::"],
        "forbidden": [],
    },
}


POSIX_LINE = re.compile(r"^(.*) ([A-Za-z]) ([0-9a-f]+)(?: ([0-9a-f]+))?$")


def exported(nm, path):
    """(mangled, demangled) names of the symbols the library defines in its dynamic symbol table."""
    def run(demangle):
        out = subprocess.run([nm, "-D", "--defined-only", "--format=posix"] + (["-C"] if demangle else []) +
                             [path], check=True, capture_output=True, text=True).stdout
        # "name type value [size]": a demangled name may contain spaces.
        return [POSIX_LINE.match(line).group(1) for line in out.splitlines() if line]

    mangled, demangled = run(False), run(True)
    if len(mangled) != len(demangled):
        raise SystemExit(f"{path}: nm listed {len(mangled)} mangled and {len(demangled)} demangled names")
    return list(zip(mangled, demangled))


def entity(demangled):
    """The qualified name a demangled symbol stands for, without its kind or a template's return type."""
    name = SPECIAL.sub("", demangled)
    # Function templates carry their return type first ("void Image::Run<int>(...)"): a space before the
    # first scope or template bracket ends it.
    match = re.match(r"^[^:<( ]+(?:[*&]+)? ", name)
    if match and not name.startswith("operator"):
        name = name[match.end():]
    return name


def check(library, path, nm):
    expected = EXPECTED[library]
    problems = []
    symbols = exported(nm, path)
    names = {mangled for mangled, _ in symbols}
    for required in expected["required"]:
        if required not in names:
            problems.append(f"does not export {required}")
    for mangled, demangled in symbols:
        if any(fnmatch.fnmatchcase(mangled, p) for p in FORBIDDEN + expected["forbidden"]):
            problems.append(f"leaks {demangled} ({mangled})")
            continue
        if mangled == "DllMain" or any(fnmatch.fnmatchcase(mangled, p) for p in expected["c"] + INSTRUMENTATION):
            continue
        if mangled.startswith("_Z") and any(entity(demangled).startswith(s) for s in expected["cxx"]):
            continue
        problems.append(f"exports the unexpected {demangled} ({mangled})")
    return problems


def main(argv):
    if len(argv) < 3 or argv[0] != "--nm":
        raise SystemExit(__doc__)
    nm = argv[1]
    failed = False
    for item in argv[2:]:
        library, path = item.split("=", 1)
        problems = check(library, path, nm)
        for problem in problems:
            print(f"{library}: {problem}")
        failed = failed or bool(problems)
        print(f"{library}: {'FAILED' if problems else 'ok'} ({path})")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
