#pragma once

// The card of a shared contact inside a bubble, painted as one part of the bubble's column:
// the face, the name, the user name and phone, and "Enviar mensaje" when a chat with that
// person can be opened (a tap zone).

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/domain/models/contacto_compartido.h"
#include "features/workspace/presentation/widgets/partes_de_burbuja/parte_de_fila.h"

#include <QFont>

namespace tolvan {

struct BurbujaDeContacto {
    static constexpr double kAnchoMaximo = 280;
    static QString accionEscribir() { return QStringLiteral("contacto-enviar-mensaje"); }

    // The card's width for a bubble of that maximum width: less 24 px, within 0..280.
    static double anchoPara(double anchoMaximo);
    // "Contacto: " and the name, then ", " and the detail when there is one.
    static QString etiquetaAccesible(const ContactoCompartido& contacto);

    static Parte parte(const ContactoCompartido& contacto, double ancho, const TolvanColors& c, const QFont& base);
};

}  // namespace tolvan
