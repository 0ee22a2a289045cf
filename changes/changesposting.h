#pragma once

#include "core/formpost.h"

#include <QNetworkAccessManager>
#include <QString>

// Each post of these windows goes through a manager of its own, a child of the window: a reply
// still on its way when the window goes reaches nobody, and each manager goes once its reply is
// handled, so replies are applied in the order they arrive.
template <typename Window>
QNetworkAccessManager *postThroughNewManager(Window *window, const QString &url, const QByteArray &body,
    const QString &label, void (Window::*handler)(QNetworkReply *))
{
    auto *manager = new QNetworkAccessManager(window);
    QObject::connect(manager, &QNetworkAccessManager::finished, window, handler);
    QObject::connect(manager, &QNetworkAccessManager::finished, manager, &QObject::deleteLater);
    FormPost::send(manager, url, body, label);
    return manager;
}
