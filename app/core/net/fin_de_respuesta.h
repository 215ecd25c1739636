#pragma once

#include <QMetaObject>
#include <QNetworkReply>
#include <QObject>

#include <coroutine>

namespace tolvan {

// Waits for a reply's `finished` and resumes the coroutine right inside that signal, so a
// reply aborted while its owner is destroyed still ends the request before it is gone.
// Hold it in a named local before co_await: g++ 12 may destroy a temporary awaiter twice.
struct FinDeRespuesta {
    QNetworkReply* reply;
    QMetaObject::Connection conexion;

    bool await_ready() const { return reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> h) {
        conexion = QObject::connect(
            reply, &QNetworkReply::finished, reply, [h] { h.resume(); }, Qt::DirectConnection);
    }
    void await_resume() { QObject::disconnect(conexion); }
};

}  // namespace tolvan
