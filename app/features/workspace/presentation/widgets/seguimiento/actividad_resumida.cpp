/*
 * Shows a task's activity as a column of lines with a button below that unfolds or folds the rest.
 * New entries and button clicks both end in reconstruir, which summarises the entries again and
 * replaces all the line widgets, while the button itself is kept. The lines come from the builder
 * passed in, and expandida_ is the one piece of state that survives new entries.
 */
#include "features/workspace/presentation/widgets/seguimiento/actividad_resumida.h"

#include "core/ui/theme/tolvan_colors.h"

#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {

ActividadResumida::ActividadResumida(std::vector<ActivityLogEntry> entradas, ConstructorDeEntradas& construirEntrada,
                                     QWidget* parent)
    : QWidget(parent), entradas_(std::move(entradas)), construirEntrada_(construirEntrada) {
    setObjectName(QStringLiteral("actividad-resumida"));
    columna_ = new QVBoxLayout(this);
    columna_->setContentsMargins(0, 0, 0, 0);
    columna_->setSpacing(0);
    columna_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    boton_ = new QPushButton(this);
    boton_->setObjectName(QStringLiteral("actividad-ver-mas"));
    boton_->setFlat(true);
    boton_->setCursor(Qt::PointingHandCursor);
    boton_->setMinimumHeight(36);
    boton_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    QFont f = boton_->font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    boton_->setFont(f);
    const TolvanColors c = TolvanColorsX::colors(parent);
    boton_->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 0; background: transparent; color: %1; }")
            .arg(c.acento.name()));
    connect(boton_, &QPushButton::clicked, this, &ActividadResumida::alternar);
    columna_->addWidget(boton_, 0, Qt::AlignLeft);
    // Has to come last: reconstruir inserts into columna_ and sets the text of boton_, so both
    // must exist.
    reconstruir();
}

void ActividadResumida::setEntradas(std::vector<ActivityLogEntry> entradas) {
    entradas_ = std::move(entradas);
    reconstruir();
}

QString ActividadResumida::textoDelBoton(int ocultas, bool expandida) {
    if (expandida) return QStringLiteral("Ver menos");
    return QStringLiteral("Ver ") + QString::number(ocultas) + QStringLiteral(" más");
}

int ActividadResumida::visibles() const {
    const int n = static_cast<int>(resumidas_.size());
    // With 5 lines this gives 3 while folded and 5 once expanded; with 3 or fewer it gives them
    // all in either state.
    return n > kVisiblesPlegada && !expandida_ ? kVisiblesPlegada : n;
}

void ActividadResumida::reconstruir() {
    resumidas_ = resumirActividad(entradas_);
    // Deleting the container takes its line widgets and its place in the layout with it; on the
    // first call the pointer is null and nothing happens.
    delete lineas_;
    lineas_ = new QWidget(this);
    auto* lista = new QVBoxLayout(lineas_);
    lista->setContentsMargins(0, 0, 0, 0);
    lista->setSpacing(0);
    lista->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    const int mostradas = visibles();
    for (int i = 0; i < mostradas; ++i) {
        // The builder may return null for a line; it is then left out, though it still counts in
        // visibles and in the button's number.
        if (QWidget* linea = construirEntrada_.construirEntrada(resumidas_[static_cast<size_t>(i)], lineas_))
            lista->addWidget(linea);
    }
    // Index 0 keeps the new lines above the button, which stays in the column across rebuilds.
    columna_->insertWidget(0, lineas_);
    const int n = static_cast<int>(resumidas_.size());
    // Depends on the total, not on the lines showing, so "Ver menos" stays reachable while
    // expanded. With 7 lines the folded text is "Ver 4 más"; with 3 or fewer the number would be
    // zero or negative, but the button is hidden.
    boton_->setVisible(n > kVisiblesPlegada);
    const QString texto = textoDelBoton(n - kVisiblesPlegada, expandida_);
    boton_->setText(texto);
    boton_->setAccessibleName(texto);
}

void ActividadResumida::alternar() {
    expandida_ = !expandida_;
    reconstruir();
}

}  // namespace tolvan
