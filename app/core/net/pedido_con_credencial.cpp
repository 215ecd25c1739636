/*
 * Builds requests whose redirect rule follows from the verb, so the verb given here must be the
 * one the request is then sent with.
 */
#include "core/net/pedido_con_credencial.h"

namespace tolvan {

void limitarRedirecciones(QNetworkRequest& pedido, QByteArrayView verbo) {
    // The comparison is case-sensitive: "get" would count as a change and follow no redirect.
    const bool lectura = verbo == QByteArrayView("GET") || verbo == QByteArrayView("HEAD");
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        lectura ? QNetworkRequest::SameOriginRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);
}

QNetworkRequest pedidoConCredencial(const QUrl& direccion, const HttpHeaders& cabeceras, QByteArrayView verbo) {
    QNetworkRequest pedido(direccion);
    for (const auto& [nombre, valor] : cabeceras) pedido.setRawHeader(nombre.toUtf8(), valor.toUtf8());
    limitarRedirecciones(pedido, verbo);
    return pedido;
}

}  // namespace tolvan
