#pragma once
// Outside readers of the PDF files the tests write: qpdf checks the
// structure, pdfdetach lists attachments, pdfinfo shows the metadata and
// zbarimg decodes QR codes from a rendered page.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

struct ToolResult {
    int exitCode = -1;
    std::string out;   ///< standard output (and error, when merged)
};

inline ToolResult RunTool(const QString& program, const QStringList& args, bool mergeErrors = true)
{
    QProcess process;
    process.setProcessChannelMode(mergeErrors ? QProcess::MergedChannels : QProcess::SeparateChannels);
    process.start(program, args);
    ToolResult result;
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput().toStdString();
    return result;
}

/// qpdf --check accepts the file (exit 0: no errors, no warnings).
inline bool QpdfAccepts(const std::string& path, std::string* report = nullptr)
{
    const ToolResult r = RunTool("qpdf", {"--check", QString::fromStdString(path)});
    if (report)
        *report = r.out;
    return r.exitCode == 0;
}
