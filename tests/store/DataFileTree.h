#pragma once
// A folder tree for the data-file search: three data files (one in a hidden
// folder, one behind a symbolic link loop), one whose name Windows-1252
// cannot hold, and things that must not be listed: a package, a "$" file, a
// folder named like a data file, a pipe named like one (opening it would
// hang) and a dangling link.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

struct DataFileTree {
    std::filesystem::path root;
    std::filesystem::path top, hidden, looped, refused;   ///< the four data files

    /// \p writeTop false: the caller puts a real data file at \p top.
    explicit DataFileTree(const std::filesystem::path& at, bool writeTop = true) : root(at)
    {
        namespace fs = std::filesystem;
        fs::create_directories(root / ".versteckt");
        fs::create_directories(root / "ring" / "tiefer");
        fs::create_directories(root / "ordner.tvl");
        fs::create_directories(root / "Briefe");
        top = root / "Verein 2024.tvl";
        hidden = root / ".versteckt" / "ALT.TVL";
        looped = root / "ring" / "tiefer" / "kasse.wmr";
        refused = root / "Briefe" / "\xd0\x9a\xd0\xb0\xd1\x81\xd1\x81\xd0\xb0.tvl";   // Cyrillic "Kassa"
        if (writeTop)
            Write(top, "Vereinsbuch");
        Write(hidden, "alte Buchhaltung");
        Write(looped, "WMR-Datei");
        Write(refused, "Kyrillisch");
        Write(root / "paket.tvlx", "Paket");
        Write(root / "$temp.tvl", "Sperrdatei");
        ::mkfifo((root / "rohr.tvl").c_str(), 0600);
        // A loop back to the top, one to its own folder, and a second way in.
        fs::create_directory_symlink("../..", root / "ring" / "tiefer" / "zurueck");
        fs::create_directory_symlink(".", root / "ring" / "selbst");
        fs::create_directory_symlink(root / "ring", root / "abkuerzung");
        fs::create_symlink(root / "fehlt.tvl", root / "kaputt.tvl");
    }

    static void Write(const std::filesystem::path& file, const std::string& text)
    {
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string Read(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    /// The bytes of every regular data file of the tree.
    std::map<std::string, std::string> Contents() const
    {
        std::map<std::string, std::string> out;
        for (const auto& f : {top, hidden, looped, refused})
            out[f.string()] = Read(f);
        return out;
    }
};
