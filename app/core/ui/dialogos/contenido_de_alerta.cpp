#include "core/ui/dialogos/contenido_de_alerta.h"

#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tolvan {

void colorearBoton(QPushButton* boton, const QColor& color, bool relleno) {
    if (relleno) {
        boton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }")
                                 .arg(color.name(QColor::HexArgb), TolvanColors::inkOn(color).name(QColor::HexArgb)));
    } else {
        boton->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(color.name(QColor::HexArgb)));
    }
}

QCoro::Task<QVariant> mostrarAlerta(QWidget* contexto, QString clave, QString titulo, QString mensaje,
                                    std::vector<BotonDeAlerta> botones) {
    CapaModal::Opciones o;
    o.clave = std::move(clave);
    o.ancho = 400;
    auto constructor = [titulo, mensaje, botones](QWidget* tarjeta) {
        return contenidoDeAlerta(tarjeta, titulo, mensaje, botones);
    };
    CapaModal* capa = CapaModal::abrir(contexto, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    co_return valor;
}

QWidget* contenidoDeAlerta(QWidget* tarjeta, const QString& titulo, const QString& mensaje,
                           const std::vector<BotonDeAlerta>& botones) {
    auto* cuerpo = new QWidget(tarjeta);
    auto* v = new QVBoxLayout(cuerpo);
    v->setContentsMargins(24, 24, 24, 16);
    v->setSpacing(12);
    if (!titulo.isEmpty()) {
        auto* t = new QLabel(titulo, cuerpo);
        t->setObjectName(QStringLiteral("alerta-titulo"));
        t->setFont(AppTheme::fuente(EstiloDeTexto::titleLarge, t->font()));
        t->setWordWrap(true);
        v->addWidget(t);
    }
    if (!mensaje.isEmpty()) {
        auto* m = new QLabel(mensaje, cuerpo);
        m->setObjectName(QStringLiteral("alerta-mensaje"));
        m->setProperty("estilo", QStringLiteral("secundario"));
        m->setWordWrap(true);
        v->addWidget(m);
    }
    v->addSpacing(4);
    auto* fila = new QHBoxLayout;
    fila->setSpacing(8);
    fila->addStretch();
    QPushButton* conFoco = nullptr;
    for (const BotonDeAlerta& b : botones) {
        auto* boton = new QPushButton(b.texto, cuerpo);
        boton->setObjectName(b.clave);
        boton->setAccessibleName(b.texto);
        boton->setProperty("estilo", b.relleno ? QStringLiteral("relleno") : QStringLiteral("texto"));
        boton->setMinimumHeight(44);
        if (b.color) colorearBoton(boton, *b.color, b.relleno);
        const QVariant valor = b.valor;
        QObject::connect(boton, &QPushButton::clicked, cuerpo, [cuerpo, valor] {
            if (CapaModal* capa = CapaModal::de(cuerpo)) capa->cerrar(valor);
        });
        if (b.foco) conFoco = boton;
        fila->addWidget(boton);
    }
    v->addLayout(fila);
    if (conFoco) {
        conFoco->setDefault(true);
        QTimer::singleShot(0, conFoco, [conFoco] { conFoco->setFocus(Qt::OtherFocusReason); });
    }
    return cuerpo;
}

}  // namespace tolvan
