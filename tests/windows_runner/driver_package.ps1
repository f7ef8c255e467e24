# Makes mx_driver.zip from a printer driver the machine already has: the first folder of the driver
# store whose INF declares one of the wanted models by a quoted name (the only model lines the
# installer offers), copied whole under d64bit/, with the project's two preference templates at the
# top. Nothing of Windows is kept in the repository: on the runner the folder is the driver store's
# own copy of an inbox driver that Windows ships signed. Writes the chosen model to model.txt in
# the log folder and prints it.
#
#   driver_package.ps1 -Out mx_driver.zip -Logs DIR [-DriverStore DIR] [-Models NAME,...] [-Templates DIR]
#                      [-Unpacked DIR]
param(
    [Parameter(Mandatory)] [string] $Out,
    [Parameter(Mandatory)] [string] $Logs,
    [string] $DriverStore = "$env:SystemRoot\System32\DriverStore\FileRepository",
    # In order of preference: a PostScript driver first (a page description the listener ignores),
    # then the text-only one, then the class drivers.
    [string[]] $Models = @('MS Publisher Imagesetter', 'Generic / Text Only', 'Microsoft PS Class Driver',
                           'Microsoft XPS Class Driver'),
    [string] $Templates = (Join-Path $PSScriptRoot '../../resources/mx_driver'),
    # Where the chosen folder is also copied unpacked, for the checklist's pnputil questions.
    [string] $Unpacked = ''
)
. (Join-Path $PSScriptRoot 'rows.ps1')

# An INF's text as pnputil reads it: UTF-16 with its mark, UTF-8 with or without one, else the
# ANSI code page (Latin-1 here, where there is none).
function Read-InfText([string] $Path) {
    $bytes = [IO.File]::ReadAllBytes($Path)
    if ($bytes.Length -ge 2 -and $bytes[0] -eq 0xFF -and $bytes[1] -eq 0xFE) { return [Text.Encoding]::Unicode.GetString($bytes, 2, $bytes.Length - 2) }
    try {
        return (New-Object Text.UTF8Encoding($false, $true)).GetString($bytes).TrimStart([char]0xFEFF)
    } catch [Text.DecoderFallbackException] {
        return [Text.Encoding]::Latin1.GetString($bytes)
    }
}

# The quoted model names of an INF, as the installer reads them: at least three characters and no
# percent sign (a localisable "%key%" name is left out).
function Get-InfModels([string] $Text) {
    @([regex]::Matches($Text, '(?m)^[ \t]*"([^"\r\n]+)"[ \t]*=') | ForEach-Object { $_.Groups[1].Value.Trim() } |
      Where-Object { $_.Length -ge 3 -and -not $_.Contains('%') } | Select-Object -Unique)
}

# The wanted model found first, in the order of Models, and the store folder whose INF declares it;
# without any, the first model of any printer INF, so that the job still has a package. Only
# printer INFs (Class=Printer) count.
function Find-DriverFolder([string] $Store, [string[]] $Wanted) {
    $offers = New-Object System.Collections.Generic.List[object]
    foreach ($folder in @(Get-ChildItem -LiteralPath $Store -Directory -ErrorAction SilentlyContinue | Sort-Object Name)) {
        # By extension: a filter would also match the short names of .inf_loc files.
        foreach ($inf in @(Get-ChildItem -LiteralPath $folder.FullName -File -ErrorAction SilentlyContinue | Where-Object { $_.Extension -eq '.inf' })) {
            $text = Read-InfText $inf.FullName
            if ($text -notmatch '(?im)^[ \t]*Class[ \t]*=[ \t]*Printer[ \t]*\r?$') { continue }
            foreach ($model in (Get-InfModels $text)) {
                $offers.Add([pscustomobject]@{ Model = $model; Folder = $folder.FullName; Inf = $inf.Name })
            }
        }
    }
    foreach ($model in $Wanted) {
        $offer = @($offers | Where-Object { $_.Model -ceq $model }) | Select-Object -First 1
        if ($offer) { return $offer }
    }
    if ($offers.Count -gt 0) { $offers[0] } else { $null }
}

function New-DriverPackage([string] $Folder, [string] $Zip, [string] $TemplateFolder) {
    Add-Type -AssemblyName System.IO.Compression
    if (Test-Path -LiteralPath $Zip) { Remove-Item -LiteralPath $Zip }
    $stream = [IO.File]::Open($Zip, [IO.FileMode]::CreateNew)
    $archive = New-Object IO.Compression.ZipArchive($stream, [IO.Compression.ZipArchiveMode]::Create)
    try {
        $members = @(
            foreach ($t in 'mx_pp1.txt', 'mx_pp2.txt') { [pscustomobject]@{ Name = $t; Path = Join-Path $TemplateFolder $t } }
            $root = (Resolve-Path -LiteralPath $Folder).ProviderPath.TrimEnd('\', '/')
            foreach ($f in @(Get-ChildItem -LiteralPath $Folder -File -Recurse)) {
                # Member names with forward slashes, as the ZIP format has them.
                $relative = $f.FullName.Substring($root.Length + 1).Replace('\', '/')
                [pscustomobject]@{ Name = "d64bit/$relative"; Path = $f.FullName }
            })
        foreach ($m in $members) {
            $entry = $archive.CreateEntry($m.Name, [IO.Compression.CompressionLevel]::Optimal)
            $target = $entry.Open()
            try {
                $source = [IO.File]::OpenRead($m.Path)
                try { $source.CopyTo($target) } finally { $source.Dispose() }
            } finally { $target.Dispose() }
        }
    } finally {
        $archive.Dispose()
        $stream.Dispose()
    }
}

$null = New-Item -ItemType Directory -Force -Path $Logs
$found = Find-DriverFolder $DriverStore $Models
if (-not $found) {
    Add-Row -Logs $Logs -Step package -Name 'driver folder' -Expected ($Models -join ' or ') -Actual 'none in the driver store' -Verdict fail
    exit 1
}
New-DriverPackage $found.Folder $Out $Templates
if ($Unpacked) {
    $null = New-Item -ItemType Directory -Force -Path $Unpacked
    Copy-Item -Path (Join-Path $found.Folder '*') -Destination $Unpacked -Recurse -Force
}
Set-Content -LiteralPath (Join-Path $Logs 'model.txt') -Value $found.Model -Encoding utf8
Add-Row -Logs $Logs -Step package -Name 'driver folder' -Actual "$($found.Folder) ($($found.Inf)): '$($found.Model)'" -Verdict recorded
$found.Model
exit 0
