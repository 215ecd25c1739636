/*
 * Builds the keyboard shortcuts help and runs it as a modal dialog. mostrarAtajos passes
 * contenidoDeAtajos to CapaModal::abrir as the builder of the content, then suspends until the
 * layer gives its result. The content holds no pointer to its layer: its close button looks the
 * layer up when it is clicked.
 */
#include "features/escritorio/dialogo_de_atajos.h"

#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/app_theme.h"
#include "features/escritorio/atajos.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {

namespace {
constexpr int kAnchoDelContenido = 420;
constexpr int kMargen = 24;
constexpr int kSeparacion = 16;
// Half the gap between two rows: the grid's vertical spacing is twice this, 12 px.
constexpr int kAireVertical = 6;
}  // namespace

QWidget* contenidoDeAtajos(QWidget* tarjeta) {
    auto* cuerpo = new QWidget(tarjeta);
    auto* v = new QVBoxLayout(cuerpo);
    v->setContentsMargins(kMargen, kMargen, kMargen, 16);
    v->setSpacing(12);
    auto* titulo = new QLabel(QStringLiteral("Atajos de teclado"), cuerpo);
    titulo->setObjectName(QStringLiteral("atajos-titulo"));
    titulo->setFont(AppTheme::fuente(EstiloDeTexto::titleLarge, titulo->font()));
    v->addWidget(titulo);

    auto* filas = new QWidget(cuerpo);
    filas->setFixedWidth(kAnchoDelContenido);
    auto* grilla = new QGridLayout(filas);
    grilla->setContentsMargins(0, 0, 0, 0);
    grilla->setHorizontalSpacing(kSeparacion);
    grilla->setVerticalSpacing(2 * kAireVertical);
    // Only the description column stretches, so spare width goes there and the keys stay against
    // the right edge.
    grilla->setColumnStretch(0, 1);
    const QFont cuerpoMediano = AppTheme::fuente(EstiloDeTexto::bodyMedium, filas->font());
    QFont teclasFuente = cuerpoMediano;
    teclasFuente.setWeight(QFont::DemiBold);
    int fila = 0;
    for (const auto& [teclas, descripcion] : listaDeAtajos()) {
        auto* que = new QLabel(descripcion, filas);
        que->setFont(cuerpoMediano);
        auto* cuales = new QLabel(teclas, filas);
        cuales->setFont(teclasFuente);
        cuales->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grilla->addWidget(que, fila, 0);
        grilla->addWidget(cuales, fila, 1);
        ++fila;
    }
    v->addWidget(filas);

    auto* botones = new QHBoxLayout;
    botones->addStretch();
    auto* cerrar = new QPushButton(QStringLiteral("Cerrar"), cuerpo);
    cerrar->setObjectName(QStringLiteral("atajos-cerrar"));
    cerrar->setAccessibleName(QStringLiteral("Cerrar"));
    cerrar->setProperty("estilo", QStringLiteral("texto"));
    cerrar->setMinimumHeight(44);
    // With `cuerpo` as context, Qt drops the connection when the content is destroyed, so the
    // captured pointer is not used after that. Outside a layer the click does nothing.
    QObject::connect(cerrar, &QPushButton::clicked, cuerpo, [cuerpo] {
        if (CapaModal* capa = CapaModal::de(cuerpo)) capa->cerrar();
    });
    botones->addWidget(cerrar);
    v->addLayout(botones);
    return cuerpo;
}

QCoro::Task<void> mostrarAtajos(QWidget* contexto) {
    CapaModal::Opciones opciones;
    // The layer's width includes both side margins of the content: 420 + 2 × 24 = 468, which
    // leaves the fixed-width rows exactly their 420.
    opciones.ancho = kAnchoDelContenido + 2 * kMargen;
    opciones.clave = QStringLiteral("dialogo-atajos");
    CapaModal* capa = CapaModal::abrir(contexto, std::move(opciones), &contenidoDeAtajos);
    auto espera = capa->resultado();
    co_await espera;
}

}  // namespace tolvan
