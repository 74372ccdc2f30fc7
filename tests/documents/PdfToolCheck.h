#pragma once
// Outside readers of the PDF files the tests write: qpdf checks the
// structure, pdfdetach lists attachments, pdfinfo shows the metadata,
// pdffonts the fonts and zbarimg decodes QR codes from a rendered page.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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

/// pdffonts lists at least one font and every font it lists is embedded
/// ("emb" yes); \p report gets its listing.
inline bool PdffontsAllEmbedded(const std::string& path, std::string* report = nullptr)
{
    const ToolResult r = RunTool("pdffonts", {QString::fromStdString(path)});
    if (report)
        *report = r.out;
    if (r.exitCode != 0)
        return false;
    // The columns are as wide as the dashes under the header.
    std::vector<std::pair<size_t, size_t>> columns;
    size_t fonts = 0;
    bool body = false;
    size_t start = 0;
    while (start < r.out.size()) {
        size_t end = r.out.find('\n', start);
        if (end == std::string::npos)
            end = r.out.size();
        const std::string line = r.out.substr(start, end - start);
        start = end + 1;
        if (!body) {
            if (line.rfind("----", 0) != 0)
                continue;
            for (size_t at = 0; at < line.size();) {
                const size_t dashEnd = line.find(' ', at);
                const size_t stop = dashEnd == std::string::npos ? line.size() : dashEnd;
                columns.emplace_back(at, stop - at);
                at = stop + 1;
            }
            body = columns.size() >= 4;
            continue;
        }
        if (line.empty() || line.size() < columns[3].first)
            continue;
        std::string emb = line.substr(columns[3].first, columns[3].second);
        emb.erase(std::remove(emb.begin(), emb.end(), ' '), emb.end());
        if (emb != "yes")
            return false;
        ++fonts;
    }
    return fonts > 0;
}
