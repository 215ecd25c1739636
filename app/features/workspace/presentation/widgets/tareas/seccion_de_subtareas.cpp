#include "features/workspace/presentation/widgets/tareas/seccion_de_subtareas.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/domain/models/text_helpers.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/widgets/tareas/piezas_de_ticket.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {

namespace {

// The 6 px bar of done subtasks, at most 108 wide.
class BarraDeProgreso : public QWidget {
public:
    BarraDeProgreso(double fraccion, QWidget* parent) : QWidget(parent), fraccion_(fraccion) {
        setFixedHeight(6);
        setMaximumWidth(108);
        setMinimumWidth(48);
        setObjectName(QStringLiteral("subtareas-barra"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c.superficieAlta);
        p.drawRoundedRect(QRectF(rect()), 3, 3);
        if (fraccion_ <= 0) return;
        p.setBrush(c.acento);
        p.drawRoundedRect(QRectF(0, 0, width() * std::clamp(fraccion_, 0.0, 1.0), height()), 3, 3);
    }

private:
    double fraccion_;
};

// The 28 px circle of a subtask's responsible: a person outline, or the initials on the accent.
class BotonDeResponsable : public QToolButton {
public:
    BotonDeResponsable(const QString& responsable, QWidget* parent) : QToolButton(parent), responsable_(responsable) {
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
        const QString ayuda = responsable.isEmpty() ? QStringLiteral("Asignar responsable")
                                                    : QStringLiteral("Responsable: ") + responsable;
        setToolTip(ayuda);
        setAccessibleName(ayuda);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circulo(8, 8, 28, 28);
        if (responsable_.isEmpty()) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.superficie);
            p.drawEllipse(circulo);
            pintarIcono(p, "person_outline", circulo.adjusted(5, 5, -5, -5), c.textoSecundario);
            return;
        }
        QColor fondo = c.acento;
        fondo.setAlphaF(0.2);
        p.setPen(QPen(c.acento, 1));
        p.setBrush(fondo);
        p.drawEllipse(circulo);
        QFont f = font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(c.acento);
        p.drawText(circulo, Qt::AlignCenter, inicialesDe(responsable_));
    }

private:
    QString responsable_;
};

}  // namespace

QString SeccionDeSubtareas::textoDelContador(int hechas, int total) {
    if (total <= 0) return {};
    return QString::number(hechas) + QStringLiteral(" de ") + QString::number(total);
}

SeccionDeSubtareas::SeccionDeSubtareas(std::shared_ptr<SesionDeTarea> sesion, QStringList teamMembers, QString borrador,
                                       QWidget* parent)
    : QWidget(parent), sesion_(std::move(sesion)), teamMembers_(std::move(teamMembers)) {
    setObjectName(QStringLiteral("ticket-subtareas"));
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    auto* tarjeta = new TarjetaDeTicket(this);
    fuera->addWidget(tarjeta);
    QVBoxLayout* col = tarjeta->contenido();
    col->setSpacing(4);

    const std::vector<SubtareaEditable> subtareas = sesion_->subtareas();
    const int hechas = static_cast<int>(
        std::count_if(subtareas.begin(), subtareas.end(), [](const SubtareaEditable& s) { return s.hecha; }));
    auto* cabeza = new QHBoxLayout();
    cabeza->setSpacing(8);
    cabeza->addWidget(new RotuloDeTicket(QStringLiteral("Subtareas"), std::nullopt, tarjeta));
    cabeza->addStretch(1);
    if (!subtareas.empty()) {
        auto* contador =
            piezas::etiqueta(textoDelContador(hechas, static_cast<int>(subtareas.size())), 12, tarjeta, 400, true);
        contador->setObjectName(QStringLiteral("subtareas-contador"));
        cabeza->addWidget(contador);
        cabeza->addWidget(new BarraDeProgreso(double(hechas) / double(subtareas.size()), tarjeta), 1);
    }
    col->addLayout(cabeza);
    for (int i = 0; i < static_cast<int>(subtareas.size()); ++i) col->addWidget(fila(i, tarjeta));

    auto* nueva = new QHBoxLayout();
    campo_ = new QLineEdit(tarjeta);
    campo_->setObjectName(QStringLiteral("subtarea-campo"));
    campo_->setPlaceholderText(QStringLiteral("Agregar subtarea"));
    campo_->setAccessibleName(QStringLiteral("Agregar subtarea"));
    campo_->setFrame(false);
    campo_->setMinimumHeight(44);
    campo_->setText(borrador);
    connect(campo_, &QLineEdit::textChanged, this, &SeccionDeSubtareas::borradorCambio);
    connect(campo_, &QLineEdit::returnPressed, this, &SeccionDeSubtareas::agregar);
    nueva->addWidget(campo_, 1);
    auto* mas =
        piezas::botonDeIcono("add", QStringLiteral("subtarea-agregar"), QStringLiteral("Agregar subtarea"), tarjeta);
    connect(mas, &QToolButton::clicked, this, &SeccionDeSubtareas::agregar);
    nueva->addWidget(mas);
    col->addLayout(nueva);
}

QWidget* SeccionDeSubtareas::fila(int indice, QWidget* padre) {
    const SubtareaEditable s = sesion_->subtareas().at(static_cast<size_t>(indice));
    auto* f = new QWidget(padre);
    f->setObjectName(QStringLiteral("subtarea-%1").arg(indice));
    auto* r = new QHBoxLayout(f);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(4);
    auto* tilde = new QCheckBox(f);
    tilde->setObjectName(QStringLiteral("subtarea-tilde-%1").arg(indice));
    tilde->setAccessibleName(s.titulo);
    tilde->setChecked(s.hecha);
    tilde->setMinimumSize(32, 44);
    connect(tilde, &QCheckBox::toggled, this, [this, indice](bool v) { sesion_->_marcarSubtarea(indice, v); });
    r->addWidget(tilde);
    auto* titulo = new QPushButton(s.titulo, f);
    titulo->setObjectName(QStringLiteral("subtarea-titulo-%1").arg(indice));
    titulo->setProperty("estilo", QStringLiteral("texto"));
    titulo->setCursor(Qt::PointingHandCursor);
    titulo->setStyleSheet(QStringLiteral("QPushButton { text-align: left; font-size: 14px; %1 }")
                              .arg(s.hecha ? QStringLiteral("text-decoration: line-through; color: %1;")
                                                 .arg(TolvanColorsX::colors(padre).textoSecundario.name())
                                           : QString()));
    titulo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    const bool hecha = s.hecha;
    connect(titulo, &QPushButton::clicked, this, [this, indice, hecha] { sesion_->_marcarSubtarea(indice, !hecha); });
    r->addWidget(titulo, 1);
    auto* responsable = new BotonDeResponsable(s.responsable, f);
    responsable->setObjectName(QStringLiteral("subtarea-responsable-%1").arg(indice));
    connect(responsable, &QToolButton::clicked, this,
            [this, indice, responsable] { elegirResponsable(indice, responsable); });
    r->addWidget(responsable);
    return f;
}

void SeccionDeSubtareas::agregar() {
    const QString texto = campo_->text();
    if (texto.trimmed().isEmpty()) return;
    campo_->clear();
    sesion_->_addSubtask(texto);
}

void SeccionDeSubtareas::elegirResponsable(int indice, QWidget* ancla) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("subtarea-menu-responsable"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString& n : QStringList{QStringLiteral("Nadie")} + teamMembers_) menu->addAction(n)->setData(n);
    const std::shared_ptr<SesionDeTarea> s = sesion_;
    connect(menu, &QMenu::triggered, this,
            [s, indice](QAction* a) { s->_asignarSubtarea(indice, a->data().toString()); });
    menu->popup(ancla->mapToGlobal(QPoint(0, ancla->height())));
}

}  // namespace tolvan
