/*
 * Shows a short help text with a close button, and hides itself when the shared help object says
 * it was closed. The widget keeps only a reference to that object, which must outlive it, and
 * stores no shown or closed state of its own.
 */
#include "features/workspace/presentation/widgets/mi_tablero/ayuda_descartable.h"

#include "core/ui/iconos/icono.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/preferencias_de_mi_tablero.h"

#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace tolvan {

AyudaDescartable::AyudaDescartable(AyudaDeMiTablero& ayuda, const QString& texto, QWidget* parent)
    : QWidget(parent), ayuda_(ayuda), texto_(new QLabel(texto, this)), cerrar_(new QToolButton(this)) {
    setObjectName(QStringLiteral("ayuda-") + ayuda.clave());
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(4);
    texto_->setObjectName(objectName() + QStringLiteral(".texto"));
    texto_->setProperty("estilo", QStringLiteral("secundario"));
    texto_->setWordWrap(true);
    QFont f = texto_->font();
    f.setPixelSize(12);
    texto_->setFont(f);
    // Two lines at most; a longer text is cut (the label keeps its full text for readers).
    texto_->setMaximumHeight(QFontMetrics(f).lineSpacing() * 2 + 2);
    fila->addWidget(texto_, 1, Qt::AlignVCenter);

    cerrar_->setObjectName(QStringLiteral("cerrar-") + ayuda.clave());
    cerrar_->setProperty("estilo", QStringLiteral("icono"));
    cerrar_->setIcon(icono("close", RanuraDeColor::textoSecundario, cerrar_));
    cerrar_->setIconSize(QSize(16, 16));
    cerrar_->setMinimumSize(44, 44);
    cerrar_->setToolTip(QStringLiteral("Cerrar la ayuda"));
    cerrar_->setAccessibleName(QStringLiteral("Cerrar la ayuda"));
    cerrar_->setCursor(Qt::PointingHandCursor);
    fila->addWidget(cerrar_, 0, Qt::AlignVCenter);
    // The click only tells the help object; hiding is left to the cambiado handler below, so a
    // closing that starts elsewhere takes the same path.
    connect(cerrar_, &QToolButton::clicked, this, [this] { ayuda_.cerrar(); });

    // Loaded first, so that valor() is up to date when it is read. The first state is applied
    // directly here, because the signal is connected only afterwards.
    ayuda_.cargar();
    if (!ayuda_.valor()) hide();
    // The value only ever goes from shown to closed.
    connect(&ayuda_, &AyudaDeMiTablero::cambiado, this, [this](bool mostrar) {
        if (!mostrar) hide();
    });
}

}  // namespace tolvan
