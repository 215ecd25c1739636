#pragma once

// The link preview inside a text bubble, above the text: a card of the first link's page
// (title, description, site and, when the page has one, its picture as a wide cover or a
// small square), a loading card while the preview is asked for, nothing when the server has
// none. Previews come from the shared store (VistasPrevias), asked once per address; when an
// answer arrives `AvisoDeVistasPrevias::respondida` tells the feed to lay out again the rows
// that show that address.

#ifndef Q_MOC_RUN
#include "core/media/vistas_previas.h"
#endif
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/partes_de_burbuja/parte_de_fila.h"

#include <QFont>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace tolvan {

class AvisoDeVistasPrevias : public QObject {
    Q_OBJECT
public:
    static AvisoDeVistasPrevias& instancia();

    // Asks the store for the address's preview unless this feed asks already; `respondida`
    // follows the answer (a failure included) on a later turn of the event loop.
    void pedir(const QString& url);
    bool pidiendo(const QString& url) const { return enCurso_.contains(url); }
    // While `respondida` of a failed request is being delivered: the rows laid out again
    // then show nothing and do not ask again; a row laid out later asks anew.
    bool recienFallida(const QString& url) const { return recienFallidas_.contains(url); }

Q_SIGNALS:
    void respondida(const QString& url);

private:
    QSet<QString> enCurso_;
    QSet<QString> recienFallidas_;
};

#ifndef Q_MOC_RUN
class VistaPreviaDeEnlace {
public:
    static constexpr double kAnchoMaximo = 360;
    static constexpr double kLadoDeMiniatura = 72;
    static constexpr double kProporcionDePortada = 2.2;

    enum class Estado { nada, cargando, tarjeta };
    enum class Forma { sinImagen, miniatura, portada };

    struct Vista {
        Estado estado = Estado::nada;
        QString url;
        std::optional<VistaPrevia> vista;
    };

    // The host of the address without a leading "www." (empty when it has none).
    static QString dominioDe(const QString& url);
    // Without a picture: texts only; a known proportion below 1.3: a square thumbnail;
    // otherwise a wide cover.
    static Forma formaDe(const VistaPrevia& vista);
    // What the card of that address shows now; asks for the preview when nothing is known
    // yet (nothing without a fetcher).
    static Vista estadoDe(const QString& url);

    struct Entrada {
        Vista vista;
        double anchoDisponible = 0;  // the bubble's content width
        TolvanColors colores;
        QFont base;
        double proporcionDePixeles = 1;
    };
    // The card's size (zero when nothing is shown).
    static QSizeF tamano(const Entrada& e);
    static Parte parte(const Entrada& e);
    // For a text bubble whose text holds a link: the card of its first link between 2 px
    // above and 6 px below, appended to `partes`; nothing when there is no card.
    static void agregar(const QString& texto, double anchoDisponible, const TolvanColors& colores, const QFont& base,
                        double proporcionDePixeles, std::vector<Parte>& partes);
};
#endif

}  // namespace tolvan
