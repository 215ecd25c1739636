/*
 * Builds a route's page and answers what Navigator asks before a pop, while the navigator sets
 * navegador_ and clears both pointers on leaving.
 */
#include "core/ui/navigation/ruta.h"

#include "core/log.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/vistas/error_amable.h"

#include <QWidget>

namespace tolvan {

Ruta::Ruta(Constructor constructor, AjustesDeRuta ajustes)
    : constructor_(std::move(constructor)), ajustes_(std::move(ajustes)) {}

Ruta::~Ruta() = default;

QWidget* Ruta::pagina() const { return pagina_; }
Navigator* Ruta::navegador() const { return navegador_; }

bool Ruta::esActual() const { return navegador_ && navegador_->actual() == this; }

bool Ruta::aceptaPop(bool) const { return true; }

QWidget* Ruta::construir(QWidget* parent) {
    QWidget* page = construirVista(constructor_, parent);
    // An empty page stands in when none was built, so the navigator has a widget to stack.
    if (!page) page = new QWidget(parent);
    // Navigator::of and rutaDe climb through parents, so the page must hang directly from its
    // navigator.
    if (page->parentWidget() != parent) page->setParent(parent);
    pagina_ = page;
    return page;
}

bool RutaRaiz::aceptaPop(bool hayDebajo) const {
    if (hayDebajo) return true;
    logLine("nav", "RutaRaiz: se ignoró un pop sobre la pantalla principal.");
    return false;
}

}  // namespace tolvan
