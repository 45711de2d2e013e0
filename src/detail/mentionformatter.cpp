/*
 * Renders comment text for QML in two steps: mentionText() prepares the text with the store's
 * members, then mentionMarkup() or mentionStyledText() adds the markup in the theme's accent,
 * which is read anew at each call.
 */
#include "mentionformatter.h"

#include "design/theme.h"
#include "detail/core/avatar.h"
#include "detail/core/mentions.h"
#include "store/store.h"

#include <QJSEngine>

MentionFormatter::MentionFormatter(QObject* parent)
    : QObject(parent)
{ }

MentionFormatter* MentionFormatter::create(QQmlEngine*, QJSEngine*)
{
    static MentionFormatter* const formatter = new MentionFormatter;
    // The static pointer hands one object to each engine that asks, so no engine may own and
    // delete it.
    QJSEngine::setObjectOwnership(formatter, QJSEngine::CppOwnership);
    return formatter;
}

QString MentionFormatter::markup(const QString& text, const Store& store, int mentionPixelSize)
{
    const QString accent = Theme::instance()->accent().name();
    return mentionMarkup(mentionText(text, store.members().values()), {accent, accent, mentionPixelSize});
}

QString MentionFormatter::previewMarkup(const QString& text, const Store& store)
{
    return mentionStyledText(mentionText(text, store.members().values()), Theme::instance()->accent().name());
}

QString MentionFormatter::markupOf(const QString& text, int mentionPixelSize) const
{
    return markup(text, *Store::shared(), mentionPixelSize);
}

QString MentionFormatter::initials(const QString& name)
{
    return Avatar::initials(name);
}
