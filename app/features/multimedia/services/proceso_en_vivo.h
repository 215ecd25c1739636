#pragma once

// An outside program whose standard output is read while it runs (the webcam's ffmpeg):
// chunks arrive as signals on the UI loop. Replaceable, so that tests feed chunks.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProcess;

namespace tolvan {

class ProcesoEnVivo : public QObject {
    Q_OBJECT
public:
    using Fabrica = std::function<std::unique_ptr<ProcesoEnVivo>()>;
    // The factory the camera uses; by default real programs.
    static Fabrica& fabrica();

    // Starts the program; a failure to start comes as `noInicio`.
    virtual void iniciar(const QString& programa, const QStringList& argumentos) = 0;
    virtual void matar() = 0;

Q_SIGNALS:
    void salida(const QByteArray& trozo);
    void noInicio(const QString& error);
    void errorDeFlujo(const QString& error);
};

class ProcesoDelSistema : public ProcesoEnVivo {
    Q_OBJECT
public:
    ProcesoDelSistema();
    ~ProcesoDelSistema() override;
    void iniciar(const QString& programa, const QStringList& argumentos) override;
    void matar() override;

private:
    QProcess* proceso_;
};

}  // namespace tolvan
