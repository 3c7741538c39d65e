/*
 * Turns a job's arguments into the bytes of a pass, refusing in a fixed order: a link first, then
 * missing data, then data that does not decode. Each refusal is an ExecutorError with a text from
 * WalletWords, so a caller that gets a WalletPassFile back holds at least one byte.
 */
#include "DeviceBridge/Wallet/WalletPassFile.h"

#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "DeviceBridge/Wallet/WalletWords.h"

namespace tandrel {

namespace {

bool inAlphabet(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+'
        || c == u'/' || c == u'=';
}

} // namespace

WalletPassFile WalletPassFile::read(const Args& args)
{
    if (args.string(QStringLiteral("url")))
        throw ExecutorError(WalletWords::neverDownloads, ErrorCode::failed);
    const auto text = args.string(QStringLiteral("data"));
    if (!text)
        throw ExecutorError(WalletWords::notBase64, ErrorCode::failed);
    // Mail and chat apps wrap base64 in lines and blanks; only the alphabet itself counts.
    QByteArray encoded;
    encoded.reserve(text->size());
    // The filter passes ASCII only, which is why narrowing each character to char below loses
    // nothing. "UEsD", a line break and "BBQA" become "UEsDBBQA".
    for (QChar c : *text) {
        if (inAlphabet(c))
            encoded.append(char(c.unicode()));
    }
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    // Text with no alphabet character at all leaves nothing to decode, which is no decoding error,
    // so emptiness is tested separately.
    if (!decoded || decoded.decoded.isEmpty())
        throw ExecutorError(WalletWords::notBase64, ErrorCode::failed);

    WalletPassFile pass { std::move(decoded.decoded), std::nullopt };
    if (const auto from = args.string(QStringLiteral("from")); from && !from->isEmpty())
        pass.from = PerceivedText::prefix(*from, maxFrom);
    return pass;
}

} // namespace tandrel
