/*
 * Keeps one Home per process in a function-local static, so the first UseOwnHome call makes the
 * folder and sets the environment, and later calls only return true. The static's destructor runs
 * at normal process exit and deletes the folder, but only in the process that made it, as recorded
 * by its pid.
 */
#include "tests/support/test_home.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace mirx_test {

namespace {

namespace fs = std::filesystem;

class Home {
  public:
    ~Home() {
        // A child a test forked and that ends with exit() runs this as well; the folder is its
        // parent's.
        if (path_.empty() || getpid() != owner_)
            return;
        // Owner permissions are added back to the folder and everything in it first, because a
        // test may have made parts read-only and remove_all could not then delete their entries.
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (const auto& entry : fs::recursive_directory_iterator(path_, ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }

    bool Make() {
        if (!path_.empty())
            return true;
        std::error_code error;
        const fs::path temp = fs::temp_directory_path(error);
        if (error) {
            std::fprintf(stderr, "no temporary folder for the test's home: %s\n",
                         error.message().c_str());
            return false;
        }
        // mkdtemp fills in the trailing XXXXXX in place, so the string's own buffer is passed and
        // afterwards holds the real name.
        std::string name = (temp / "mirx-home-XXXXXX").string();
        if (!mkdtemp(name.data())) {
            std::perror(("cannot make the test's home " + name).c_str());
            return false;
        }
        path_ = name;
        // Recording the pid here is what lets the destructor tell the maker apart from forked
        // children.
        owner_ = getpid();
        setenv("HOME", path_.c_str(), 1);
        // The XDG folders are only named, not created here.
        setenv("XDG_CONFIG_HOME", (path_ / ".config").c_str(), 1);
        setenv("XDG_DATA_HOME", (path_ / ".local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (path_ / ".cache").c_str(), 1);
        setenv("XDG_STATE_HOME", (path_ / ".local/state").c_str(), 1);
        const char* runtime = getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) {
            // The toolkit takes a runtime folder only when it is there and its owner's alone.
            const fs::path own = path_ / "runtime";
            // If mkdir fails, XDG_RUNTIME_DIR stays unset.
            if (mkdir(own.c_str(), 0700) == 0)
                setenv("XDG_RUNTIME_DIR", own.c_str(), 1);
        }
        return true;
    }

  private:
    fs::path path_;
    pid_t owner_ = -1;
};

}  // namespace

bool UseOwnHome() {
    static Home home;
    return home.Make();
}

}  // namespace mirx_test
