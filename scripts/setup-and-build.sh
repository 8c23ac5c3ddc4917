#!/usr/bin/env bash
# Installs every Debian package the build and the tests need, then builds the
# plug-in, the tests and the benchmarks into ./build (Release).
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends \
    cmake ninja-build g++ pkg-config ccache python3 patch \
    juce-modules-source juce-modules-source-data juce-tools \
    libasound2-dev libfreetype-dev libx11-dev libxtst-dev libxext-dev libxinerama-dev libxrandr-dev \
    libxrender-dev libxcursor-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev \
    libcurl4-openssl-dev \
    libgtest-dev libgmock-dev libbenchmark-dev libltc-dev liblo-tools \
    xvfb xauth x11-utils openbox fluxbox fonts-dejavu-core fonts-wqy-microhei fonts-symbola

export CCACHE_SLOPPINESS=time_macros
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
echo "VST3 bundle: $(pwd)/build/TessmarTimecodeTool_artefacts/Release/VST3/Tessmar Timecode Tool.vst3"
