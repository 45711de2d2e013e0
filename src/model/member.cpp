/*
 * Reads, writes and hashes an account member, and derives the short name used for mentions from
 * the full one. The short name is computed on each call, so it follows changes to the name and
 * takes no part in JSON, equality or the hash.
 */
#include "member.h"

#include "recordsupport.h"

Member Member::fromJson(const Json& json)
{
    Member member;
    member.id = JsonCodec::required<QString>(json, "id");
    member.email = JsonCodec::required<QString>(json, "email");
    member.name = JsonCodec::required<QString>(json, "name");
    member.role = JsonCodec::required<QString>(json, "role");
    return member;
}

Json Member::toJson() const
{
    Json json = Json::object();
    JsonCodec::put(json, "id", id);
    JsonCodec::put(json, "email", email);
    JsonCodec::put(json, "name", name);
    JsonCodec::put(json, "role", role);
    return json;
}

QString Member::firstName() const
{
    // Skipping empty parts keeps leading spaces from giving an empty first word: "  Ana Ruiz"
    // gives "Ana". The parts are views into the name, so the chosen word is copied before it is
    // returned.
    const QList<QStringView> words = QStringView(name).split(u' ', Qt::SkipEmptyParts);
    return words.isEmpty() ? name : words.constFirst().toString();
}

size_t qHash(const Member& member, size_t seed)
{
    return RecordSupport::hashFields(seed, member.id, member.email, member.name, member.role);
}
