/*
 * Writes a job's id, kind and arguments as one JSON array and hashes its UTF-8 bytes, so the order
 * of the three elements is part of the digest. Both the readable string and the hash start from
 * canonicalBytes, which keeps them in step.
 */
#include "DeviceBridge/Model/ActionDigest.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/Job.h"
#include "DeviceBridge/Model/SHA256Hex.h"

namespace tandrel::ActionDigest {

namespace {

QByteArray canonicalBytes(const QString& id, const JobKind& kind, const JSONObject& args)
{
    return JSCompatibleJSON::utf8(JSONArray { id, kind.rawValue, args });
}

} // namespace

QString canonicalString(const QString& id, const JobKind& kind, const JSONObject& args)
{
    return QString::fromUtf8(canonicalBytes(id, kind, args));
}

QString compute(const QString& id, const JobKind& kind, const JSONObject& args)
{
    return SHA256Hex::hash(QByteArrayView(canonicalBytes(id, kind, args)));
}

QString compute(const Job& job)
{
    return compute(job.id, job.kind, job.args);
}

} // namespace tandrel::ActionDigest
