# The real-print-system job's steps, run off Windows against printsim (started by run_local, which
# prepares Wine, Xvfb and the print system): every script must parse, the listener, package, collect,
# console and window steps must pass as they would on a runner, and the checklist, fed Windows'
# expected answers, must give each row the verdict below (its failing rows are the answers in which
# printsim is expected to differ from Windows). Exits 1 otherwise.
#
#   run_local.ps1 -Results DIR -Wine WINE64 -Release DIR -Driver EXE -Store DIR -PrintSimBin DIR -StubModules DIR
#                 -ProgramLogs DIR [-Steps console,window,checklist]
param(
    [Parameter(Mandatory)] [string] $Results,
    [Parameter(Mandatory)] [string] $Wine,
    # The Windows build's release folder (its programs are run from a copy beside the new package),
    # the end-to-end driver, and a driver store to take the package from.
    [Parameter(Mandatory)] [string] $Release,
    [Parameter(Mandatory)] [string] $Driver,
    [Parameter(Mandatory)] [string] $Store,
    [Parameter(Mandatory)] [string] $PrintSimBin,
    [Parameter(Mandatory)] [string] $StubModules,
    # Where the programs under Wine write their run logs.
    [Parameter(Mandatory)] [string] $ProgramLogs,
    [string] $Model = 'QEL MX-3050 PCL6',
    # Only these steps, separated by commas (the package is always made): console, window, checklist.
    [string] $Steps = 'console,window,checklist'
)
. (Join-Path $PSScriptRoot 'rows.ps1')
$logs = Join-Path $Results 'logs'
$programs = Join-Path $Results 'release'
$null = New-Item -ItemType Directory -Force -Path $logs, $programs
$problems = New-Object System.Collections.Generic.List[string]
$chosen = @($Steps -split ',' | Where-Object { $_ })

# Wine maps the Unix root to drive Z:.
function ConvertTo-WinePath([string] $Path) { 'Z:' + [IO.Path]::GetFullPath($Path).Replace('/', '\') }

foreach ($file in @(Get-ChildItem -LiteralPath $PSScriptRoot -Filter '*.ps1' -File)) {
    $errors = $null
    $null = [System.Management.Automation.Language.Parser]::ParseFile($file.FullName, [ref] $null, [ref] $errors)
    foreach ($e in @($errors)) { $problems.Add("$($file.Name):$($e.Extent.StartLineNumber): $($e.Message)") }
}

# The time limit that ends a PrintUI dialog on the runner: a program still running is ended and
# answers no exit code.
$started = Get-Date
$slow = Invoke-Tool -Command @('sleep') -Arguments @('30') -TimeoutSeconds 1
if ($null -ne $slow.Code -or ((Get-Date) - $started).TotalSeconds -ge 20) { $problems.Add("Invoke-Tool did not end a program at its time limit (exit $($slow.Code))") }

foreach ($f in 'Zorvane_Printer_Deploy.exe', 'Zorvane_Printer_Installer.exe', 'BLK.jpg', 'favicon.ico') {
    Copy-Item -LiteralPath (Join-Path $Release $f) -Destination $programs -Force
}
$unpacked = Join-Path $Results 'driver'
try {
    $package = @(& (Join-Path $PSScriptRoot 'driver_package.ps1') -Out (Join-Path $programs 'mx_driver.zip') -Logs $logs -DriverStore $Store `
                 -Models 'Not In This Store', $Model -Unpacked $unpacked)
    if ($LASTEXITCODE -ne 0 -or $package[-1] -ne $Model) { $problems.Add("driver_package.ps1 chose '$($package -join ' ')', not '$Model'") }
    # Without a wanted model: the first model of a printer INF, never another class's.
    $fallback = @(& (Join-Path $PSScriptRoot 'driver_package.ps1') -Out (Join-Path $Results 'fallback.zip') -Logs (Join-Path $Results 'fallback') `
                  -DriverStore $Store -Models 'Not In This Store')
    if ($LASTEXITCODE -ne 0 -or $fallback[-1] -notlike 'QEL MX-*') { $problems.Add("without a wanted model driver_package.ps1 chose '$($fallback -join ' ')'") }
} catch {
    $problems.Add("package: $_")
}

# Each step's exit code; a step that cannot run at all (a script that does not parse) is a problem.
$exits = @{}
function Invoke-Step([string] $Name, [scriptblock] $Run) {
    if ($Name -notin $chosen) { return }
    try {
        & $Run
        $exits[$Name] = $LASTEXITCODE
    } catch {
        $problems.Add("${Name}: $_")
    }
}
$chosen += 'listener', 'collect'
Invoke-Step 'listener' { & (Join-Path $PSScriptRoot 'start_listener.ps1') -Logs $logs -Python 'python3' }
Invoke-Step 'console' {
    & (Join-Path $PSScriptRoot 'console_steps.ps1') -Deploy @($Wine, (ConvertTo-WinePath (Join-Path $programs 'Zorvane_Printer_Deploy.exe'))) `
        -Model $Model -Logs $logs
}
Invoke-Step 'window' {
    & (Join-Path $PSScriptRoot 'window_steps.ps1') -Installer @($Wine, (ConvertTo-WinePath (Join-Path $programs 'Zorvane_Printer_Installer.exe'))) `
        -Driver @($Wine, (ConvertTo-WinePath $Driver)) -Model $Model -Logs $logs
}
Invoke-Step 'checklist' {
    & (Join-Path $PSScriptRoot 'checklist.ps1') -Logs $logs -Package $unpacked -PrintSimBin $PrintSimBin -StubModules $StubModules `
        -Answers (Join-Path $PSScriptRoot 'expected_windows_answers.json') -Scratch (Join-Path $Results 'scratch')
}
Invoke-Step 'collect' {
    & (Join-Path $PSScriptRoot 'collect.ps1') -Logs $logs -ProgramLogs $ProgramLogs -UnderWine `
        -Deploy @($Wine, (ConvertTo-WinePath (Join-Path $programs 'Zorvane_Printer_Deploy.exe')))
}
& (Join-Path $PSScriptRoot 'summary.ps1') -Logs $logs *> $null
$summaryExit = $LASTEXITCODE

# The checklist's comparisons with printsim, by question: pass where printsim answers as Windows is
# expected to, fail where it is expected to differ (each such row is named in docs/windows-checks.md).
$printsimVerdicts = @{
    'printui-y-missing' = 'pass'; 'protected-print-policy' = 'pass'
    'pnputil-catalog-mismatch' = 'fail'; 'pnputil-long-inf-path' = 'fail'; 'restart-spooler-dependants' = 'fail'
}
$rows = @(Read-Rows $logs)
foreach ($row in $rows) {
    if ($row.step -eq 'checklist' -and $row.name -match '^(.+): printsim answers as Windows$') {
        $expected = $printsimVerdicts[$Matches[1]]
        if ($row.verdict -ne $expected) { $problems.Add("checklist row '$($row.name)': $($row.verdict), expected $expected") }
    } elseif ($row.verdict -eq 'fail') {
        $problems.Add("row [$($row.step)] '$($row.name)' failed: $($row.actual) (expected $($row.expected))")
    }
}
foreach ($question in @($printsimVerdicts.Keys | Where-Object { 'checklist' -in $chosen })) {
    if (-not @($rows | Where-Object { $_.name -eq "${question}: printsim answers as Windows" })) { $problems.Add("no checklist row for $question") }
}
foreach ($s in $exits.Keys) {
    $expectedExit = if ($s -eq 'checklist') { 1 } else { 0 }
    if ($exits[$s] -ne $expectedExit) { $problems.Add("${s}: exit code $($exits[$s]), expected $expectedExit") }
}
if ('checklist' -in $chosen -and $summaryExit -ne 1) { $problems.Add("summary.ps1 ended with $summaryExit although rows failed") }

$problems | ForEach-Object { Write-Host "PROBLEM $_" }
Write-Host "windows runner scripts: $($rows.Count) rows, $($problems.Count) problems"
exit $(if ($problems.Count -eq 0) { 0 } else { 1 })
