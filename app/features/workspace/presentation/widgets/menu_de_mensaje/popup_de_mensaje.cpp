#include "features/workspace/presentation/widgets/menu_de_mensaje/popup_de_mensaje.h"

#include "core/ui/emoji/texto_con_emojis.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QAction>
#include <QHBoxLayout>
#include <QToolButton>
#include <QWidgetAction>

namespace tolvan {

PopupDeMensaje::PopupDeMensaje(const MenuDeMensaje& menu, bool reducido, bool soloReacciones, QWidget* parent)
    : MenuConPeligro(parent) {
    setObjectName(soloReacciones ? QStringLiteral("menu-reacciones") : QStringLiteral("menu-mensaje"));
    setAccessibleName(soloReacciones ? QStringLiteral("Reacciones") : QStringLiteral("Acciones del mensaje"));
    setMinimumWidth(reducido ? 220 : 300);
    setMaximumWidth(340);
    if (menu.reacciones || soloReacciones) {
        agregarFilaDeReacciones();
        if (!soloReacciones && !menu.entradas.empty()) addSeparator();
    }
    if (!soloReacciones) {
        for (const EntradaDelMenuDeMensaje& e : menu.entradas) {
            if (e.divisor) {
                addSeparator();
                continue;
            }
            QAction* a = agregar(e.icono + QStringLiteral("   ") + e.etiqueta, e.clave, e.valor, e.peligro);
            a->setIconText(e.etiqueta);
        }
    }
    connect(this, &QMenu::triggered, this, [this](QAction* a) {
        const QString valor = a->data().toString();
        if (valor.isEmpty()) return;
        elegido_ = valor;
        Q_EMIT entradaElegida(valor);
    });
}

void PopupDeMensaje::agregarFilaDeReacciones() {
    auto* fila = new QWidget(this);
    fila->setObjectName(QStringLiteral("menu-reacciones-fila"));
    fila->setFixedHeight(48);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(8, 4, 8, 4);
    h->setSpacing(0);
    const TolvanColors c = TolvanColorsX::colors(this);
    auto boton = [&](const QString& texto, const QString& clave, const QString& nombre) {
        auto* b = new QToolButton(fila);
        b->setText(texto);
        b->setObjectName(clave);
        b->setAccessibleName(nombre);
        b->setToolTip(nombre);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumSize(40, 40);
        b->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 20px; color: %1; }"
                                        "QToolButton:hover { background: %2; }")
                             .arg(c.texto.name(QColor::HexArgb), c.superficieMasAlta.name(QColor::HexArgb)));
        QFont f = b->font();
        f.setPixelSize(20);
        // The emoji in the colour face; the buttons share the row's width, whatever that
        // face's spaces add to their own width.
        b->setFont(fuenteParaTexto(f, texto));
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        h->addWidget(b);
        return b;
    };
    const QStringList& emojis = reaccionesRapidas();
    for (int i = 0; i < emojis.size(); ++i) {
        const QString emoji = emojis[i];
        auto* b = boton(emoji, QStringLiteral("menu-reaccion-%1").arg(i), QStringLiteral("Reaccionar con ") + emoji);
        connect(b, &QToolButton::clicked, this, [this, emoji] {
            elegido_ = QStringLiteral("reaccion");
            close();
            Q_EMIT reaccionElegida(emoji);
        });
    }
    auto* mas = boton(QStringLiteral("+"), QStringLiteral("menu-reaccion-mas"), QStringLiteral("Más emojis"));
    connect(mas, &QToolButton::clicked, this, [this] {
        elegido_ = QStringLiteral("mas-emojis");
        close();
        Q_EMIT masEmojis();
    });
    auto* accion = new QWidgetAction(this);
    accion->setDefaultWidget(fila);
    addAction(accion);
}

}  // namespace tolvan
