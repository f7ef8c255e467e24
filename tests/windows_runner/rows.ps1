# What every step of the real-print-system job shares: its verdicts, kept as rows (step, name,
# expected, actual, verdict, note) appended to rows.jsonl in the log folder, so that each answer
# reaches the summary and the artifacts whichever step fails later; and a way to run a program with
# a time limit and keep its exit code and both streams. Dot-sourced by the step scripts.
Set-StrictMode -Version 3.0
$ErrorActionPreference = 'Stop'

# Verdicts: pass and fail are assertions; recorded is an answer the job keeps without judging it.
function Add-Row {
    param(
        [Parameter(Mandatory)] [string] $Logs,
        [Parameter(Mandatory)] [string] $Step,
        [Parameter(Mandatory)] [string] $Name,
        [AllowEmptyString()] [string] $Expected = '',
        [AllowEmptyString()] [string] $Actual = '',
        [Parameter(Mandatory)] [ValidateSet('pass', 'fail', 'recorded')] [string] $Verdict,
        [string] $Note = ''
    )
    $row = [ordered]@{ step = $Step; name = $Name; expected = $Expected; actual = $Actual; verdict = $Verdict; note = $Note }
    $line = ConvertTo-Json -InputObject $row -Compress
    Add-Content -LiteralPath (Join-Path $Logs 'rows.jsonl') -Value $line -Encoding utf8
    $shown = if ($Verdict -eq 'recorded') { 'RECORD' } else { $Verdict.ToUpperInvariant() }
    Write-Host "$shown [$Step] ${Name}: $Actual$(if ($Verdict -eq 'fail') { " (expected $Expected)" })"
}

# One assertion: the two texts must be equal, letter case included.
function Test-Row {
    param(
        [Parameter(Mandatory)] [string] $Logs,
        [Parameter(Mandatory)] [string] $Step,
        [Parameter(Mandatory)] [string] $Name,
        [AllowEmptyString()] [AllowNull()] $Expected,
        [AllowEmptyString()] [AllowNull()] $Actual,
        [string] $Note = ''
    )
    $e = "$Expected"
    $a = "$Actual"
    Add-Row -Logs $Logs -Step $Step -Name $Name -Expected $e -Actual $a -Verdict $(if ($e -ceq $a) { 'pass' } else { 'fail' }) -Note $Note
}

function Read-Rows([string] $Logs) {
    $file = Join-Path $Logs 'rows.jsonl'
    if (-not (Test-Path -LiteralPath $file)) { return @() }
    @(Get-Content -LiteralPath $file -Encoding utf8 | Where-Object { $_ } | ForEach-Object { $_ | ConvertFrom-Json })
}

# The failed rows of a step and its parts ("console", "console update", ...), for its exit code.
function Get-FailedRowCount([string] $Logs, [string] $Step) {
    @(Read-Rows $Logs | Where-Object { ($_.step -eq $Step -or $_.step.StartsWith("$Step ")) -and $_.verdict -eq 'fail' }).Count
}

# Runs Command (the program, then any leading arguments such as a program under an emulator) with
# Arguments, each passed as one argument. Returns the exit code ($null when it was still running
# after TimeoutSeconds and was ended), standard output and standard error.
function Invoke-Tool {
    param(
        [Parameter(Mandatory)] [string[]] $Command,
        [string[]] $Arguments = @(),
        [int] $TimeoutSeconds = 300
    )
    $info = New-Object System.Diagnostics.ProcessStartInfo
    $info.FileName = $Command[0]
    foreach ($a in @($Command | Select-Object -Skip 1) + $Arguments) { $info.ArgumentList.Add($a) }
    $info.UseShellExecute = $false
    $info.RedirectStandardOutput = $true
    $info.RedirectStandardError = $true
    $info.StandardOutputEncoding = [Text.Encoding]::UTF8
    $info.StandardErrorEncoding = [Text.Encoding]::UTF8
    $process = [Diagnostics.Process]::Start($info)
    try {
        $out = $process.StandardOutput.ReadToEndAsync()
        $err = $process.StandardError.ReadToEndAsync()
        $code = $null
        if ($process.WaitForExit($TimeoutSeconds * 1000)) {
            $process.WaitForExit()
            $code = $process.ExitCode
        } else {
            $process.Kill($true)
            $process.WaitForExit()
        }
        [pscustomobject]@{ Code = $code; Out = $out.Result; Err = $err.Result }
    } finally {
        $process.Dispose()
    }
}

# A tool's answer in one line for a row: the exit code and its text, line ends shown as " | ".
function Format-Answer($Result) {
    $code = if ($null -eq $Result.Code) { 'still running at the time limit' } else { "exit $($Result.Code)" }
    $text = (($Result.Out + $Result.Err) -split "`r?`n" | ForEach-Object { $_.Trim() } | Where-Object { $_ }) -join ' | '
    if ($text) { "$code; $text" } else { "$code; no output" }
}
