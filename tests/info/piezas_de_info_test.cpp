// The shared pieces of the information panels: emptying a panel's layout before a rebuild.

#include "features/workspace/presentation/widgets/info/piezas_de_info.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tolvan {
namespace {

// A body like the group panel's: widgets, a row layout nested in it (a header with its
// button) and a layout nested in that one.
TEST(VaciarUnaDisposicion, BorraCadaWidgetYCadaDisposicionAnidadaUnaSolaVez) {
    QWidget panel;
    auto* cuerpo = new QVBoxLayout(&panel);
    QPointer<QLabel> suelto = new QLabel(QStringLiteral("foto"), &panel);
    cuerpo->addWidget(suelto);
    auto* cabecera = new QHBoxLayout();
    QPointer<QLabel> cuenta = new QLabel(QStringLiteral("5 MIEMBROS"), &panel);
    cabecera->addWidget(cuenta);
    auto* interior = new QVBoxLayout();
    QPointer<QLabel> hondo = new QLabel(QStringLiteral("Agregar"), &panel);
    interior->addWidget(hondo);
    cabecera->addLayout(interior);
    cuerpo->addLayout(cabecera);
    cuerpo->addStretch(1);

    piezas::vaciar(cuerpo);
    EXPECT_EQ(cuerpo->count(), 0);
    EXPECT_TRUE(suelto.isNull());
    EXPECT_TRUE(cuenta.isNull());
    EXPECT_TRUE(hondo.isNull());
    EXPECT_TRUE(panel.findChildren<QLabel*>().isEmpty());

    // The same layout fills again and empties again.
    cuerpo->addWidget(new QLabel(QStringLiteral("otra vez"), &panel));
    piezas::vaciar(cuerpo);
    EXPECT_EQ(cuerpo->count(), 0);
}

}  // namespace
}  // namespace tolvan
