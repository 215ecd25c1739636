#pragma once

// Link previews: the preview of a linked page as the server describes it, asked once per
// address and shared by every card that shows it, remembered for the last 300 addresses;
// failures are forgotten so that a later card asks again.

#include "core/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvan {

class ApiClient;

struct VistaPrevia {
    QString url;
    QString dominio;
    std::optional<QString> titulo;
    std::optional<QString> descripcion;
    std::optional<QString> imagen;  // the page's picture address
    std::optional<double> proporcion;

    // Reads the server's JSON object; throws std::invalid_argument when "proporcion" is
    // present but not a number.
    static VistaPrevia desdeMapa(const Json& mapa);
    // "/uploads/_vista-previa?url=" + the picture's address, absolute on the API server (the
    // picture comes through the server's proxy with the media headers); none without one.
    std::optional<QString> urlDeImagen() const;
    bool operator==(const VistaPrevia&) const = default;
};

class VistasPrevias {
public:
    using Pedir = std::function<QCoro::Task<std::optional<Json>>(QString url)>;
    static constexpr size_t kMaximo = 300;

    // The fetcher; none until start-up installs one.
    static Pedir& pedir();
    // Whether a fetcher is installed.
    static bool hayPedido();
    // The fetcher of the program: GET /api/link-preview?url=… through the API client; the
    // body when it is a JSON object, else none.
    static Pedir pedidoPorApi(ApiClient& api);

    static QCoro::Task<std::optional<VistaPrevia>> de(QString url);
    static std::optional<VistaPrevia> lista(const QString& url);
    static bool yaSabe(const QString& url);
    // Forgets everything (tests).
    static void olvidar();
};

}  // namespace tolvan
