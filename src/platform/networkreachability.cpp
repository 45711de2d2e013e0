/*
 * Loads a reachability backend at most once, on the first call, and keeps that call's result for
 * later ones, a null included.
 */
#include "networkreachability.h"

#include <QNetworkInformation>

namespace NetworkReachability {

QNetworkInformation* information()
{
    static QNetworkInformation* const instance = [] {
        if (!QNetworkInformation::instance())
            QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
        return QNetworkInformation::instance();
    }();
    return instance;
}

} // namespace NetworkReachability
