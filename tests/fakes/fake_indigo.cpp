// A stand-in for the Indigo libraries with the entry points the structure pictures bind. It
// refuses the options a test names through FAKE_INDIGO_REFUSE (a comma-separated list of option
// names), reporting each through the installed error handler as Indigo does.
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
using Handler = void (*)(const char*, void*);
// The handler is set by indigoSetErrorHandler; until then, a refusal reports nothing and only
// returns -1.
Handler handler = nullptr;
void* handlerContext = nullptr;

// Returns 1 unless the name appears in FAKE_INDIGO_REFUSE. Both the list and the name are wrapped
// in commas, so whole names match: the list "a,bc" becomes ",a,bc,", and "b" (",b,") is not found.
int Refuse(const char* name) {
    const char* list = std::getenv("FAKE_INDIGO_REFUSE");
    if (!list || !name)
        return 1;
    const std::string names = std::string(",") + list + ",";
    if (names.find(std::string(",") + name + ",") == std::string::npos)
        return 1;
    const std::string message =
        std::string("option manager: Property \"") + name + "\" not defined";
    if (handler)
        handler(message.c_str(), handlerContext);
    // The -1 return reaches the caller of each indigoSetOption* function as that function's
    // result.
    return -1;
}
} // namespace

extern "C" {
// Each entry point is extern "C" with default visibility, so it can be found by its plain,
// unmangled name.
__attribute__((visibility("default"))) const char* indigoVersion() {
    return "fake";
}
__attribute__((visibility("default"))) unsigned long long indigoAllocSessionId() {
    return 1;
}
__attribute__((visibility("default"))) void indigoSetErrorHandler(Handler h, void* context) {
    handler = h;
    handlerContext = context;
}
__attribute__((visibility("default"))) int indigoSetOption(const char* name, const char*) {
    return Refuse(name);
}
__attribute__((visibility("default"))) int indigoSetOptionBool(const char* name, int) {
    return Refuse(name);
}
__attribute__((visibility("default"))) int indigoSetOptionXY(const char* name, int, int) {
    return Refuse(name);
}
__attribute__((visibility("default"))) int indigoSetOptionColor(const char* name, float, float,
                                                                float) {
    return Refuse(name);
}
__attribute__((visibility("default"))) int indigoReadString(const char*) {
    return 1;
}
__attribute__((visibility("default"))) int indigoFree(int) {
    return 1;
}
__attribute__((visibility("default"))) int indigoLoadMolecule(int) {
    return 2;
}
__attribute__((visibility("default"))) int indigoLoadMoleculeFromString(const char*) {
    return 2;
}
__attribute__((visibility("default"))) const char* indigoToString(int) {
    return "";
}
__attribute__((visibility("default"))) int indigoWriteBuffer() {
    return 3;
}
// The buffer is always empty: a null pointer with size 0, and the call returns 1.
__attribute__((visibility("default"))) int indigoToBuffer(int, char** bytes, int* size) {
    *bytes = nullptr;
    *size = 0;
    return 1;
}
__attribute__((visibility("default"))) int indigoWriteFile(const char*) {
    return 4;
}
__attribute__((visibility("default"))) int indigoRenderWriteHDC(void*, int) {
    return 5;
}
__attribute__((visibility("default"))) int indigoRender(int, int) {
    return 1;
}
}
