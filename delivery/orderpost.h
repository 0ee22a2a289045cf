#pragma once

#include "core/formbody.h"
#include "core/formpost.h"

#include <QNetworkAccessManager>
#include <QString>

class QNetworkReply;

// The body most requests about the open order begin with: token, order_photo_id, shopid,
// companyid and order_sample_infoid.
FormBody orderFields();

// Posts from a window through a network manager made for this one request, which becomes the
// window's current manager. The manager is a child of the window, so a reply that arrives after
// the window has gone is never handled; otherwise it goes once its reply has been handled.
template <class Window>
QNetworkAccessManager *postFromWindow(Window *window, const QString &url, const QByteArray &body,
    const QString &label, void (Window::*slot)(QNetworkReply *))
{
    auto *manager = new QNetworkAccessManager(window);
    QObject::connect(manager, &QNetworkAccessManager::finished, window, slot);
    QObject::connect(manager, &QNetworkAccessManager::finished, manager, &QObject::deleteLater);
    FormPost::send(manager, url, body, label);
    return manager;
}
