// The Linux process entry: hands over to the program's WinMain as Windows
// would, with the module handle of the executable, the normal show command
// and the arguments joined into one command line (quoted where a word holds
// a blank or a quote, so the shell's splitting gives them back). The
// process's allocator policy is set first, before anything allocates frames.
#include <windows.h>

#include <string>

#include "freed_memory.h"

namespace {

std::string quoted(const std::string& word) {
    if (!word.empty() && word.find_first_of(" \t\n\"") == std::string::npos) return word;
    std::string result = "\"";
    for (char c : word) {
        if (c == '"') result += '\\';
        result += c;
    }
    return result + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    keepFreedMemoryForReuse();
    std::string commandLine;
    for (int index = 1; index < argc; ++index) {
        if (index > 1) commandLine += ' ';
        commandLine += quoted(argv[index]);
    }
    return WinMain(GetModuleHandleA(nullptr), nullptr, &commandLine[0], SW_SHOWNORMAL);
}
