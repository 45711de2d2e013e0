#pragma once

// Types of the core library that QML reaches, declared here because velnor_core knows no QML.

#include "platform/urlopener.h"
#include "store/store.h"

#include <QJSEngine>
#include <QtQml/qqml.h>

class QQmlEngine;

/// The application's store as the QML singleton `Store` (C++ ownership).
struct StoreForeign
{
    Q_GADGET
    QML_FOREIGN(Store)
    QML_NAMED_ELEMENT(Store)
    QML_SINGLETON

public:
    static Store* create(QQmlEngine*, QJSEngine*)
    {
        Store* store = Store::shared();
        QJSEngine::setObjectOwnership(store, QJSEngine::CppOwnership);
        return store;
    }
};

/// The guarded opener of outside links as the QML singleton `UrlOpener` (C++ ownership).
struct UrlOpenerForeign
{
    Q_GADGET
    QML_FOREIGN(UrlOpener)
    QML_NAMED_ELEMENT(UrlOpener)
    QML_SINGLETON

public:
    static UrlOpener* create(QQmlEngine*, QJSEngine*)
    {
        UrlOpener* opener = UrlOpener::shared();
        QJSEngine::setObjectOwnership(opener, QJSEngine::CppOwnership);
        return opener;
    }
};
