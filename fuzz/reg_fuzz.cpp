// The .reg reader and writer under libFuzzer: no input may crash it, and writing one string
// value must read back while every other key and value reads as before.
#include "platform/core/RegFile.h"

#include <QStringEncoder>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using tarvik::regfile::Document;
using tarvik::regfile::Value;
using tarvik::regfile::ValueType;

namespace {

const QString root = QStringLiteral("HKEY_LOCAL_MACHINE");

void check(bool condition)
{
    if (!condition)
        std::abort();
}

QHash<QString, QHash<QString, Value>> snapshot(const Document& document)
{
    QHash<QString, QHash<QString, Value>> result;
    const QHash<QString, QHash<QString, Value>> values = document.allValues();
    result.insert(QString(), values.value(QString()));
    for (const QString& key : document.keys())
        result.insert(key, values.value(key));
    return result;
}

bool isSelfOrAncestor(const QString& key, const QString& target)
{
    return key.isEmpty() || key == target || target.startsWith(key + QLatin1Char('\\'));
}

bool isClean(const QString& text)
{
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) && !text.contains(QChar(0));
}

// Whether a key is one a hive may hold.
bool isWithinLimits(const QString& key)
{
    const QStringList names = key.split(QLatin1Char('\\'));
    return names.size() <= Document::maxKeyDepth && std::all_of(names.cbegin(), names.cend(), [](const QString& name) {
               return name.size() <= Document::maxKeyNameLength;
           });
}

// The first `times` of `mark` in `body` replaced with `text`.
void expand(QByteArray& body, char mark, const QByteArray& text, int times)
{
    for (qsizetype at = body.indexOf(mark); at >= 0 && times-- > 0; at = body.indexOf(mark, at + text.size()))
        body.replace(at, 1, text);
}

// The first byte picks a first line, whether "[L" stands for "[HKEY_LOCAL_MACHINE\\", whether
// line feeds are lone CRs, and whether (a few times) "*" stands for 128 levels of keys and "~" for
// a name as long as a name may be, so that the fuzzer gets past texts it cannot guess; the second
// picks the key and value written.
QByteArray hiveFrom(unsigned form, QByteArray body)
{
    if (form & 16) {
        expand(body, '*', QByteArray("\\k").repeated(128), 8);
        expand(body, '~', QByteArray(Document::maxKeyNameLength, 'n'), 4);
    }
    if (form & 8)
        body.replace('\n', '\r');
    if (form & 4) {
        body.replace("[-L", "[-HKEY_LOCAL_MACHINE\\");
        body.replace("[L", "[HKEY_LOCAL_MACHINE\\");
    }
    switch (form & 3) {
    case 1:
        return "REGEDIT4\r\n" + body;
    case 2:
        return "Windows Registry Editor Version 5.00\r\n" + body;
    case 3: {
        QStringEncoder encoder(QStringEncoder::Utf16LE);
        return "\xff\xfe" + QByteArray(encoder(QStringLiteral("Windows Registry Editor Version 5.00\r\n"))) + body;
    }
    default:
        return body;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const unsigned selector = data[1];
    Document document(
        hiveFrom(data[0], QByteArray(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2))), root);
    const QHash<QString, QHash<QString, Value>> before = snapshot(document);
    if (document.isGarbled())
        check(before.size() == 1 && before.value(QString()).isEmpty());

    QStringList keys = document.keys();
    check(std::all_of(keys.cbegin(), keys.cend(), isWithinLimits));
    std::sort(keys.begin(), keys.end());
    const QString target = (selector & 1) && !keys.isEmpty()
                               ? keys[static_cast<qsizetype>((selector >> 2) % keys.size())]
                               : QStringLiteral("Fuzz\\New \"Key\"");
    QStringList names = before.value(Document::foldedPath(target)).keys();
    std::sort(names.begin(), names.end());
    const QString name = (selector & 2) && !names.isEmpty() ? names.first() : QStringLiteral("Fuzz \"name\\\"");
    const QString text = QStringLiteral("C:\\value \"x\" \u00fc\\");

    const QByteArray original = document.bytes();
    if (!document.canWrite()) {
        check(!document.setString(target, name, text));
        check(document.bytes() == original);
        return 0;
    }
    if (!document.setString(target, name, text)) {
        // Refused only for a name, or a new key's header line, that would hold a line break or NUL.
        check(document.bytes() == original);
        check(!isClean(name) || !isClean(target));
        return 0;
    }

    const Document reread(document.bytes(), root);
    check(!reread.isGarbled());
    check(reread.value(target, name) == Value{ValueType::String, text});
    const QHash<QString, QHash<QString, Value>> after = snapshot(reread);
    const QString foldedTarget = Document::foldedPath(target);
    const QString foldedName = name.toCaseFolded();
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        check(after.contains(it.key()));
        QHash<QString, Value> expected = it.value();
        if (it.key() == foldedTarget)
            expected.insert(foldedName, Value{ValueType::String, text});
        check(after.value(it.key()) == expected);
    }
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        if (before.contains(it.key()))
            continue;
        check(isSelfOrAncestor(it.key(), foldedTarget));
        if (it.key() != foldedTarget)
            check(it.value().isEmpty());
    }
    check(after.value(foldedTarget).size() ==
          before.value(foldedTarget).size() + (before.value(foldedTarget).contains(foldedName) ? 0 : 1));
    return 0;
}
