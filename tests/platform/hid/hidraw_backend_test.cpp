/*
 * Tests the hidraw backend that loads a HID library by name: a library that is missing, or that
 * lacks the expected entry points, leaves a backend that is unavailable, explains why in
 * LoadError, enumerates nothing and fails every open. With the real library, tests skip when it
 * cannot load; otherwise enumeration must hold no duplicate collections and Open reports not
 * found, permission denied or a plain failure. DeduplicateCollections is checked on a hand-built
 * list.
 */
#include "platform/hid/hidraw_backend.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace kestry::platform;

TEST(HidrawBackend, MissingLibraryGivesAnEmptyBusAndAPlainReason)
{
    // A backend object is returned even when loading fails, so callers ask Available and LoadError
    // instead of handling null.
    auto backend = CreateHidrawBackendFrom("libkm-no-such-hid-library.so.0");
    ASSERT_NE(backend, nullptr);
    EXPECT_FALSE(backend->Available());
    const std::string why = backend->LoadError();
    // rfind with position 0 matches only at the start, so this checks the message begins with the
    // fixed prefix; the next check requires the loader's reason after it.
    EXPECT_EQ(why.rfind("the HID library libkm-no-such-hid-library.so.0 could not be loaded: ", 0), 0u) << why;
    EXPECT_GT(why.size(), std::string("the HID library libkm-no-such-hid-library.so.0 could not be loaded: ").size());
    EXPECT_TRUE(backend->Enumerate().empty());
    HidOpenError error = HidOpenError::None;
    // Opening on an unavailable backend returns null and reports Failed, not NotFound.
    EXPECT_EQ(backend->Open("/dev/hidraw0", 0xFFB2, 1, &error), nullptr);
    EXPECT_EQ(error, HidOpenError::Failed);
}

TEST(HidrawBackend, LibraryWithoutTheHidEntryPointsIsRejected)
{
    // This library loads but does not provide the HID functions, and the error names the missing
    // symbol.
    auto backend = CreateHidrawBackendFrom("libm.so.6");
    EXPECT_FALSE(backend->Available());
    EXPECT_NE(backend->LoadError().find("hid_init"), std::string::npos) << backend->LoadError();
    EXPECT_TRUE(backend->Enumerate().empty());
}

TEST(HidrawBackend, RealLibraryLoadsAndEnumeratesWithoutDuplicates)
{
    auto backend = CreateHidrawBackend();
    // The skip message carries the load error, so a skipped run shows why.
    if (!backend->Available()) GTEST_SKIP() << backend->LoadError();
    EXPECT_TRUE(backend->LoadError().empty());
    // A collection is identified by path, usage page and usage; no pair of entries may share all
    // three.
    const auto entries = backend->Enumerate();  // often empty here; must still be consistent
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = i + 1; j < entries.size(); ++j)
            EXPECT_FALSE(entries[i].path == entries[j].path && entries[i].usagePage == entries[j].usagePage &&
                         entries[i].usage == entries[j].usage)
                << entries[i].path;
}

TEST(HidrawBackend, OpenFailuresSayWhy)
{
    auto backend = CreateHidrawBackend();
    if (!backend->Available()) GTEST_SKIP() << backend->LoadError();
    // The process id keeps the folder apart from other runs.
    const auto dir = std::filesystem::temp_directory_path() / ("km-hid-open-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string plain = (dir / "hidraw-not-really").string();
    std::ofstream(plain) << "not a device";

    HidOpenError error = HidOpenError::None;
    // A path that does not exist gives NotFound.
    EXPECT_EQ(backend->Open((dir / "hidraw99").string(), 0xFFB2, 1, &error), nullptr);
    EXPECT_EQ(error, HidOpenError::NotFound);

    error = HidOpenError::None;
    // An existing file that is not a device gives Failed.
    EXPECT_EQ(backend->Open(plain, 0xFFB2, 1, &error), nullptr);
    EXPECT_EQ(error, HidOpenError::Failed);

    // With permissions cleared the open is refused and PermissionDenied is expected.
    if (::geteuid() != 0) {  // root may open anything
        ::chmod(plain.c_str(), 0);
        error = HidOpenError::None;
        EXPECT_EQ(backend->Open(plain, 0xFFB2, 1, &error), nullptr);
        EXPECT_EQ(error, HidOpenError::PermissionDenied);
    }
    // The error out-parameter may be omitted.
    EXPECT_EQ(backend->Open(plain, 0xFFB2, 1), nullptr);  // no error out-parameter
    std::filesystem::remove_all(dir);
}

TEST(HidrawBackend, DeduplicationKeepsTheFirstOfEachCollectionInOrder)
{
    auto entry = [](const char* path, uint16_t page, uint16_t usage, uint16_t release) {
        HidDeviceInfo info;
        info.path = path;
        info.usagePage = page;
        info.usage = usage;
        info.releaseNumber = release;
        return info;
    };
    // Trace: the first, second, fourth and sixth entries are kept; the third repeats the first
    // collection and the fifth the second, so they are dropped even with a different release
    // number, and the survivors keep their input order and first release.
    const auto result = DeduplicateCollections({
        entry("/dev/hidraw3", 0x01, 0x02, 1),
        entry("/dev/hidraw3", 0xFFB2, 0x01, 1),
        entry("/dev/hidraw3", 0x01, 0x02, 2),    // listed twice by the library
        entry("/dev/hidraw1", 0xFFB2, 0x01, 1),  // same collection, another interface
        entry("/dev/hidraw3", 0xFFB2, 0x01, 2),
        entry("/dev/hidraw3", 0xFFB2, 0x02, 1),
    });
    ASSERT_EQ(result.size(), 4u);
    EXPECT_EQ(result[0].path, "/dev/hidraw3");
    EXPECT_EQ(result[0].usagePage, 0x01);
    EXPECT_EQ(result[0].releaseNumber, 1);
    EXPECT_EQ(result[1].usagePage, 0xFFB2);
    EXPECT_EQ(result[2].path, "/dev/hidraw1");
    EXPECT_EQ(result[3].usage, 0x02);
}
