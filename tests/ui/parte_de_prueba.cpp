// A tiny part library for the tests of on-demand loading: it brings one view.

#include "core/ui/deferred/registro_de_vistas.h"

#include <QLabel>

extern "C" __attribute__((visibility("default"))) int tolvan_parte_iniciar(tolvan::RegistroDeVistas* registro) {
    if (!registro) return 1;
    registro->registrar(QStringLiteral("prueba.saludo"), [](QWidget* parent) -> QWidget* {
        auto* label = new QLabel(QStringLiteral("Hola desde la parte"), parent);
        label->setObjectName(QStringLiteral("prueba.saludo"));
        return label;
    });
    return 0;
}
