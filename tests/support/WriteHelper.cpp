// A second program of the suite, for the tests that need one in a process of its own (under a
// preloaded shim): "settings FILE SECTION KEY VALUE" writes one value of a settings file, "file
// FILE TEXT" writes a file's whole content. Exits 0 when the write succeeded; otherwise the reason
// is on stderr.
#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/IniFile.h"

#include <QString>

int main(int argc, char** argv)
{
    const auto arg = [&](int i) { return QString::fromLocal8Bit(argv[i]); };
    try {
        if (argc == 6 && qstrcmp(argv[1], "settings") == 0) {
            tarvik::IniFile(arg(2)).writeString(arg(3), arg(4), arg(5));
            return 0;
        }
        if (argc == 4 && qstrcmp(argv[1], "file") == 0) {
            const tarvik::files::Result written = tarvik::files::writeFile(arg(2), arg(3).toLocal8Bit());
            if (!written)
                tarvik::reportDetail(arg(2) + QStringLiteral(": ") + written.reason());
            return written ? 0 : 1;
        }
    } catch (const tarvik::Exception& e) {
        tarvik::reportDetail(e.detail());
    }
    return 1;
}
