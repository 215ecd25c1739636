#pragma once

// The one place where a request that carries a credential (the device's bearer token, an
// agent link's credential) gets its redirect rule, so that no redirect takes the credential
// to another server or turns a change into a read:
// - GET and HEAD follow redirects only within their own origin (scheme, host and port); a
//   redirect elsewhere is not followed and its status is the answer;
// - every other verb follows none: a 301 to 303 would turn a POST into a GET without its
//   body, so the redirect's status is the answer.
// Qt copies a request's headers into the request it follows a redirect with, so the rule is
// what keeps the credential home.

#include "core/net/api_config.h"

#include <QByteArrayView>
#include <QNetworkRequest>
#include <QUrl>

namespace tolvan {

// Sets the redirect rule for a request sent with that verb.
void limitarRedirecciones(QNetworkRequest& pedido, QByteArrayView verbo);

// A request for the address with the headers (credential included) and the rule above.
QNetworkRequest pedidoConCredencial(const QUrl& direccion, const HttpHeaders& cabeceras, QByteArrayView verbo);

}  // namespace tolvan
