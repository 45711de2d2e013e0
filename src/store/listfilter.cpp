/*
 * Maps a list's kind, plus a member id for an assistant's list, to what the sidebar shows and to
 * the text and hash that identify it. The factories set the kind and id, and the other methods
 * derive their answers from these two fields by a switch on the kind, so a new kind needs a case
 * in each of them.
 */
#include "listfilter.h"

#include <QCoreApplication>
#include <QHashFunctions>

using namespace Qt::StringLiterals;

ListFilter ListFilter::fixed(Kind kind)
{
    // The member id stays empty, so two fixed filters of one kind compare equal.
    ListFilter filter;
    filter.m_kind = kind;
    return filter;
}

ListFilter ListFilter::delegated(const QString& memberId)
{
    ListFilter filter;
    filter.m_kind = Kind::Delegated;
    filter.m_memberId = memberId;
    return filter;
}

QList<ListFilter> ListFilter::fixedLists()
{
    // Written out by hand in the order of `Kind`, so a new fixed kind has to be added here too.
    // `Delegated` is left out because it means nothing without a member id.
    return {today(), all(), work(), perso(), flagged(), repeating(), reading(), email(), slack(), completed()};
}

QString ListFilter::title() const
{
    switch (m_kind) {
    case Kind::Today:
        // The text is looked up on each call, so the title follows the translators installed at
        // that moment. Use `identity` where a stable key is needed.
        return QCoreApplication::translate("ListFilter", "Today");
    case Kind::All:
        return QCoreApplication::translate("ListFilter", "All");
    case Kind::Work:
        return QCoreApplication::translate("ListFilter", "Work");
    case Kind::Perso:
        return QCoreApplication::translate("ListFilter", "Personal");
    case Kind::Flagged:
        return QCoreApplication::translate("ListFilter", "Flagged");
    case Kind::Repeating:
        return QCoreApplication::translate("ListFilter", "Repeating");
    case Kind::Reading:
        return QCoreApplication::translate("ListFilter", "Read later");
    case Kind::Email:
        return QCoreApplication::translate("ListFilter", "Starred emails");
    case Kind::Slack:
        return QCoreApplication::translate("ListFilter", "Slack");
    case Kind::Delegated:
        return QCoreApplication::translate("ListFilter", "Delegated");
    case Kind::Completed:
        return QCoreApplication::translate("ListFilter", "Completed");
    }
    // Reached only by a value outside the enum. Without a `default` case, compilers can warn when
    // a new kind is not handled above.
    return {};
}

QString ListFilter::symbol() const
{
    switch (m_kind) {
    case Kind::Today:
        return u"sun.max"_s;
    case Kind::All:
        return u"tray"_s;
    case Kind::Work:
        return u"briefcase"_s;
    case Kind::Perso:
        return u"house"_s;
    case Kind::Flagged:
        return u"flag"_s;
    case Kind::Repeating:
        return u"repeat"_s;
    case Kind::Reading:
        return u"book"_s;
    case Kind::Email:
        return u"envelope"_s;
    case Kind::Slack:
        return u"number"_s;
    case Kind::Delegated:
        return u"person"_s;
    case Kind::Completed:
        return u"checkmark"_s;
    }
    return {};
}

ListFilter::Tint ListFilter::tint() const
{
    switch (m_kind) {
    case Kind::Today:
    case Kind::Flagged:
        return Tint::Flag;
    case Kind::All:
        return Tint::Accent;
    case Kind::Work:
        return Tint::Work;
    case Kind::Perso:
        return Tint::Personal;
    case Kind::Repeating:
        return Tint::Repeating;
    case Kind::Reading:
        return Tint::Reading;
    case Kind::Email:
        return Tint::Email;
    case Kind::Slack:
        return Tint::Slack;
    case Kind::Delegated:
        return Tint::Delegate;
    case Kind::Completed:
        return Tint::InkFaint;
    }
    return Tint::Accent;
}

std::optional<ListFilter::OwnTint> ListFilter::ownTint(Tint tint)
{
    switch (tint) {
    case Tint::Repeating:
        return OwnTint{0x2E8C87, 0x5CC4BD};
    case Tint::Reading:
        return OwnTint{0xB0662A, 0xE6A468};
    case Tint::Email:
        return OwnTint{0xD9402F, 0xF07A6C};
    case Tint::Slack:
        return OwnTint{0x4A154B, 0xC58BC7};
    // Palette colours have no fixed pair here; the caller resolves them through the palette.
    default:
        return std::nullopt;
    }
}

QString ListFilter::identity() const
{
    switch (m_kind) {
    case Kind::Today:
        return u"today"_s;
    case Kind::All:
        return u"all"_s;
    case Kind::Work:
        return u"work"_s;
    case Kind::Perso:
        return u"perso"_s;
    case Kind::Flagged:
        return u"flagged"_s;
    case Kind::Repeating:
        return u"repeating"_s;
    case Kind::Reading:
        return u"reading"_s;
    case Kind::Email:
        return u"email"_s;
    case Kind::Slack:
        return u"slack"_s;
    case Kind::Delegated:
        // The id goes in unescaped: member 42 gives `delegated("42")`, which no fixed list's plain
        // word can equal.
        return u"delegated(\""_s + m_memberId + u"\")"_s;
    case Kind::Completed:
        return u"completed"_s;
    }
    return {};
}

size_t qHash(const ListFilter& filter, size_t seed)
{
    // Equal filters must hash alike. The id counts only for assistants' lists, to spread them over
    // the table; for the others the kind alone tells them apart.
    if (filter.kind() == ListFilter::Kind::Delegated)
        return qHashMulti(seed, static_cast<int>(filter.kind()), filter.memberId());
    return qHashMulti(seed, static_cast<int>(filter.kind()));
}
