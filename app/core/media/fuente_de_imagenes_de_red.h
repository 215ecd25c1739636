#pragma once

#include "core/ui/controles/fuente_de_imagenes.h"

namespace tolvan {

// The pictures of small controls (avatars) from the media services: the icon store on disk,
// decoded in the background at the decode bucket of the asked size, shared through the
// memory cache of decoded pictures. Addresses are resolved against the API server, and the
// credential goes only where the media headers allow.
class FuenteDeImagenesDeRed : public FuenteDeImagenes {
public:
    QImage enMemoria(const QString& url, int lado) const override;
    QCoro::Task<QImage> imagen(QString url, int lado) override;
    QCoro::Task<QByteArray> bytes(QString url) override;

    // Makes the program's source and sets it as the controls' global one.
    static void instalar();
};

}  // namespace tolvan
