/*
 * Translates the boards' glyphs into icon names and offers two ways to draw them:
 * pintarGlifoDeTablero paints into an open painter through a cache, and glifoDeTablero returns a
 * QIcon for widgets that want a pixmap. Both go through nombreDeGlifo, so a glyph has the same
 * shape either way.
 */
#include "features/workspace/presentation/widgets/tableros/glifos_de_tableros.h"

#include "core/ui/iconos/icono.h"
#include "features/workspace/presentation/widgets/tableros/pintura_en_cache.h"

#include <QPainter>

namespace tolvan {

NombreDeIcono nombreDeGlifo(GlifoDeTablero glifo) {
    // There is no default case, so a compiler with switch warnings on can point out a glyph added
    // to the enum without a name here.
    switch (glifo) {
        case GlifoDeTablero::fijo:
            return "push_pin";
        case GlifoDeTablero::reloj:
            return "schedule";
        case GlifoDeTablero::lupa:
            return "search";
        case GlifoDeTablero::persona:
            return "person";
        case GlifoDeTablero::grupo:
            return "group";
        case GlifoDeTablero::flechaAbajo:
            return "expand_more";
        case GlifoDeTablero::marca:
            return "check";
        case GlifoDeTablero::playCirculo:
            return "play_circle_outline";
        case GlifoDeTablero::marcaCirculo:
            return "check_circle_outline";
        case GlifoDeTablero::kanban:
            return "view_kanban";
        case GlifoDeTablero::mas:
            return "add";
        case GlifoDeTablero::panoramico:
            return "fullscreen";
        case GlifoDeTablero::salirPanoramico:
            return "fullscreen_exit";
        case GlifoDeTablero::actualizar:
            return "refresh";
        case GlifoDeTablero::volver:
            return "arrow_back";
        case GlifoDeTablero::masOpciones:
            return "more_vert";
        case GlifoDeTablero::asa:
            return "drag_indicator";
        case GlifoDeTablero::fotos:
            return "photo_library";
        case GlifoDeTablero::evento:
            return "event";
        case GlifoDeTablero::eventoVencido:
            return "event_busy";
        case GlifoDeTablero::lista:
            return "checklist";
        case GlifoDeTablero::importante:
            return "error_outline";
        case GlifoDeTablero::pregunta:
            return "help_outline";
        case GlifoDeTablero::respondida:
            return "mark_chat_read";
        case GlifoDeTablero::chat:
            return "chat_bubble_outline";
        case GlifoDeTablero::imagenRota:
            return "broken_image";
        case GlifoDeTablero::papelera:
            return "delete_outline";
        case GlifoDeTablero::reabrir:
            return "replay";
        case GlifoDeTablero::columna:
            return "view_column";
        case GlifoDeTablero::entrada:
            return "login";
        case GlifoDeTablero::lapiz:
            return "edit";
        // Shares its icon with `volver`. They remain separate glyphs, so one can change its
        // drawing without touching the other.
        case GlifoDeTablero::izquierda:
            return "arrow_back";
        case GlifoDeTablero::derecha:
            return "arrow_forward";
        case GlifoDeTablero::circulo:
            return "radio_button_unchecked";
    }
    // Reached only by a value outside the cases above; it still yields a name to draw.
    return "circle";
}

// The key joins the glyph's number and its colour with alpha, so the same glyph at two opacities
// gets two entries; the size is not in it and travels in `caja`. The lambda must draw with the
// painter and rectangle it receives, not with `p` and `caja`, since the cache decides where the
// drawing lands. It captures by reference, so it is valid only during this call.
void pintarGlifoDeTablero(QPainter& p, GlifoDeTablero glifo, const QRectF& caja, const QColor& color) {
    // Drawn once per icon, size and colour, then copied: boards paint many.
    pintarConCache(p, caja, QStringLiteral("glifo|%1|%2").arg(int(glifo)).arg(color.rgba()),
                   [&](QPainter& q, const QRectF& r) { pintarIcono(q, nombreDeGlifo(glifo), r, color); });
}

// Bypasses the painting cache above; the caller picks the size when it asks the icon for a pixmap.
QIcon glifoDeTablero(GlifoDeTablero glifo, const QColor& color) { return icono(nombreDeGlifo(glifo), color); }

}  // namespace tolvan
