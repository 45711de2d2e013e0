#pragma once

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

/// Task origins for QML: the open label and colour of an `Origin`, the card's detail line, the
/// open routine, and the colours of the actions that act on tasks. The mail preference is read
/// afresh at every call, so a change in the settings applies to the next redraw and click.
class OriginActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit OriginActions(QObject* parent = nullptr);

    /// "Open in Slack", "Open in Gmail" or "Open in Superhuman" for an `Origin`.
    Q_INVOKABLE static QString openLabel(const QVariant& origin);
    /// The provider's colour in `appearance` (a `Theme.Appearance`).
    Q_INVOKABLE static QColor tint(const QVariant& origin, int appearance);
    /// The card's detail line: the subject, "·" and the date in words, each when it applies.
    Q_INVOKABLE static QStringList detailLine(const QVariant& origin);
    /// Opens the origin where it belongs; nothing for an address that is no web address.
    Q_INVOKABLE static void open(const QVariant& origin);
    /// The colour of an action button or tile (an `ActionItem::Tint`) in `appearance`.
    Q_INVOKABLE static QColor actionTint(int tint, int appearance);
};
