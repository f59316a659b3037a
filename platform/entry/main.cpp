// The Linux process entry: hands over to the program's WinMain as Windows
// would, with the module handle of the executable and the normal show command.
#include <windows.h>

int main() {
    static char emptyCommandLine[] = "";
    return WinMain(GetModuleHandleA(nullptr), nullptr, emptyCommandLine, SW_SHOWNORMAL);
}
