#pragma once

// The two notices every section screen puts above its content: `_InitialLoadBar`, a strip 2
// px high that holds a running progress bar in the accent only during the sections' first
// load (it keeps its height otherwise, so nothing moves), and `_ErrorNotice`, the failure
// text in the secondary colour with a "Reintentar" text button at the end of the row. And
// `tirarParaActualizarSecciones`, the pull to refresh of every section list.

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tolvan {

class MobileWorkspaceController;
class TirarParaActualizar;

class _InitialLoadBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAlto = 2;

    explicit _InitialLoadBar(QWidget* parent = nullptr);
    // Only a load while none ever finished shows the bar; later reloads leave it empty.
    void setCarga(bool loading, bool loaded);
    bool muestraProgreso() const;

private:
    QProgressBar* barra_;
};

class _ErrorNotice final : public QWidget {
    Q_OBJECT

public:
    explicit _ErrorNotice(QWidget* parent = nullptr);
    void setTexto(const QString& texto);
    QString texto() const;
    QPushButton* reintentar() const { return reintentar_; }

Q_SIGNALS:
    // "Reintentar" was pressed.
    void alReintentar();

private:
    QLabel* texto_;
    QPushButton* reintentar_;
};

// Pull to refresh over `zona` (a section's list, or a board of lists) whose action is the
// sections controller's refresh; the indicator spins until that load has finished. Lives as
// long as `zona`; a controller gone by then makes the pull do nothing.
TirarParaActualizar* tirarParaActualizarSecciones(QWidget& zona, MobileWorkspaceController& controller);

}  // namespace tolvan
