/*
 * Computes the suggestion chips on demand from the current text, the store's members and the
 * signed-in person. candidates() caches nothing, so a change of any of these must emit
 * candidatesChanged(). pick() completes the text and runs it through setText() like typed text.
 */
#include "mentionsuggestionscontroller.h"

#include "detail/core/mentions.h"
#include "store/storebinding.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> meIdOf(const Store& store)
{
    return store.me() ? std::optional(store.me()->id) : std::nullopt;
}

} // namespace

MentionSuggestionsController::MentionSuggestionsController(QObject* parent)
    : QObject(parent)
{ }

void MentionSuggestionsController::setStore(Store* store)
{
    if (!rebindStore(m_store, store, this))
        return;
    if (m_store) {
        connect(m_store, &Store::membersChanged, this, &MentionSuggestionsController::candidatesChanged);
        connect(m_store, &Store::meChanged, this, &MentionSuggestionsController::candidatesChanged);
    }
    Q_EMIT storeChanged();
    Q_EMIT candidatesChanged();
}

void MentionSuggestionsController::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    Q_EMIT candidatesChanged();
}

QVariantList MentionSuggestionsController::candidates() const
{
    QVariantList result;
    if (!m_store)
        return result;
    for (const Member& member : mentionCandidates(m_text, m_store->members().values(), meIdOf(*m_store)))
        result.append(QVariantMap{{u"id"_s, member.id}, {u"name"_s, member.name}});
    return result;
}

void MentionSuggestionsController::pick(const QString& memberId)
{
    if (!m_store)
        return;
    const auto member = m_store->members().constFind(memberId);
    // The member may have left the store since the chips were built; the text then stays as it is.
    if (member == m_store->members().cend())
        return;
    const QString text = insertMention(*member, m_text);
    // The own copy changes before textPicked() goes out, so a field that writes the same text back
    // stops at the equality check in setText().
    setText(text);
    Q_EMIT textPicked(text);
}
