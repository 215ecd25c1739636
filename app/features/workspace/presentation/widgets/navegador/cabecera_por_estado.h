#pragma once

// `CabeceraPorEstado`: the header strip of the by-state navigator. The state of the current
// page is open (its name, its count and, when it is paged by column, one tab per column and
// "Todas"); the other states are closed into narrow buttons with a dot and their count. A
// tap on a closed state, the open state's name or a tab chooses that page; a long press on a
// column tab asks for the column's menu; "+" asks for a new column in the open state.
// Also `SubrotuloDeColumna`, the subtitle of a column section.

#include "features/workspace/presentation/viewmodels/navegador/navegador_por_estado.h"

#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#ifndef Q_MOC_RUN
#include "core/clock.h"
#endif

#include <optional>
#include <vector>

class QHBoxLayout;
class QToolButton;
class QVariantAnimation;

namespace tolvan {

// The navigator's tasks, known by their keys.
using EstadoPorClaves = EstadoNav<QString>;

// The tab row of the open state: scrolled only to show a tab, its right end fading while
// tabs lie beyond it (the design's `_Desvanecido`).
class FilaDePestanas final : public QScrollArea {
    Q_OBJECT

public:
    explicit FilaDePestanas(QWidget* parent = nullptr);
    // `_hayMas`: more than 1 px of the row lies beyond its right edge.
    bool hayMas() const { return hayMas_; }
    // Scrolls so that `pestana` is centred: over 260 ms, or at once with animations off.
    void centrar(QWidget* pestana);
    void actualizarDesvanecido();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QWidget* velo_;
    QVariantAnimation* animacion_ = nullptr;
    bool hayMas_ = false;
};

class CabeceraPorEstado final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAlto = 48;
    static constexpr int kAnchoCerrado = 44;
    static constexpr int kAnchoMaximoDeRotulo = 140;

    struct Opciones {
        QString prefijoDeClaves;
        bool conMenuDeColumna = false;  // `alMenuDeColumna` is given
        bool conNuevaColumna = false;   // `alNuevaColumna` is given
    };

    CabeceraPorEstado(Opciones opciones, Clock& reloj, QWidget* parent = nullptr);

    // Rebuilds the strip for these states with `pagina` current.
    void mostrar(const std::vector<EstadoPorClaves>& estados, const PaginaNav& pagina);
    // The tab built for a page; null when none is (a closed state, a state not paged).
    QAbstractButton* pestana(const PaginaNav& pagina) const;
    // `_mostrarPestana`: centres the page's tab, when it has one.
    void mostrarPestana(const PaginaNav& pagina);
    FilaDePestanas* fila() const { return fila_; }

    // n, a blank, and "tarea" for 1 or "tareas" otherwise.
    static QString _tareas(int n);

Q_SIGNALS:
    void alElegir(const tolvan::PaginaNav& pagina);
    void alMenuDeColumna(QWidget* pestana, const QString& columnaId);
    void alNuevaColumna(tolvan::TaskWorkflow estado);

private:
    QWidget* _cerrado(const EstadoPorClaves& e);
    QWidget* _abierto(const EstadoPorClaves& e, const PaginaNav& pagina);
    QAbstractButton* _pestana(const PaginaNav& p, const QString& etiqueta, const ColumnaNav<QString>* columna,
                              const QColor& color, bool elegida, const QString& accesible, QWidget* padre);
    QWidget* _botonNueva(TaskWorkflow estado, QWidget* padre);
    QString clave(const QString& resto) const { return opciones_.prefijoDeClaves + resto; }

    Opciones opciones_;
    Clock& reloj_;
    QHBoxLayout* fila0_;
    QPointer<FilaDePestanas> fila_;
    QHash<PaginaNav, QPointer<QAbstractButton>> pestanas_;
    std::optional<TaskWorkflow> abierto_;
    int desplazamientoDeFila_ = 0;  // the tab row's scroll, kept while the same state stays open
};

// The subtitle of a column section: a short bar, the name and the count.
class SubrotuloDeColumna final : public QWidget {
    Q_OBJECT

public:
    SubrotuloDeColumna(QString nombre, int cantidad, QColor color, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString nombre_;
    int cantidad_;
    QColor color_;
};

}  // namespace tolvan
