#pragma once
// A content folder of its own for one test: created empty, made the only content
// root, and removed (with the asset cache cleared) when the test ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine_data/Assets.hpp"
#include "engine_platform/Paths.h"

struct TempContentRoot {
    std::filesystem::path root;

    explicit TempContentRoot(const std::string& prefix) {
        root = std::filesystem::temp_directory_path() /
               (prefix + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        engine::Paths::SetContentRoots({root});
        engine::Assets::ClearCache();
    }
    ~TempContentRoot() {
        engine::Assets::ClearCache();
        std::filesystem::remove_all(root);
    }
    void Write(const std::string& rel, const std::string& text) const {
        std::filesystem::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << text;
    }
};
